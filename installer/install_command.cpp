// Placeholder until the install command lands: the dialog links against it.
#include "installer/install_command.h"

void InstallCommand::OnInstall(InstallPlatform&) {}
void InstallCommand::InstallProgram(InstallPlatform&) {}
void InstallCommand::InstallData(InstallPlatform&) {}
