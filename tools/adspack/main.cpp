// adspack: makes, lists, checks and unpacks the kit's package archives.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/adspack/cli.h"

namespace adspack {
namespace {

// The name includes its dashes and is compared whole, so an abbreviation such as "--out" is
// unknown. takesValue tells Parse whether to use up the following argument.
struct Option {
  const char* name;
  bool takesValue;
};

// One row of the table that main searches. Parse checks the operand count against the row before
// run is called, which is why List can use operands[0] and Extract operands[1] without a check of
// their own.
struct Command {
  const char* name;
  int (*run)(const Args&);
  std::vector<Option> options;
  // Both bounds are inclusive.
  std::size_t minOperands, maxOperands;
  const char* help;
};

// The limits and default names in this text are plain literals, so a change to them in the code
// must be repeated here by hand.
const char kCreateHelp[] =
    "Usage: adspack create [OPTION]... -o FILE PATH...\n"
    "\n"
    "Packs files into a package archive. A PATH that is a folder adds the files\n"
    "in it; a subfolder is an error, as archives hold no folders. Each entry is\n"
    "named after its file. Names are UTF-8 here and become code page 932 in the\n"
    "archive; refused are names with no exact code page 932 form, longer than\n"
    "31 bytes in it, that are not plain Windows file names, or that would be\n"
    "the same file on Windows (letters compared without case). At most 1001\n"
    "entries and less than 2 GiB in all. Entries are sorted by name, so the\n"
    "same files always give the same archive. The launch file must be one of\n"
    "the entries (the program archive), unless --data is given. FILE is written\n"
    "only when all went well; on any error nothing is left behind. Errors go to\n"
    "stderr; nothing is printed on stdout.\n"
    "\n"
    "  -o, --output FILE    the archive to write\n"
    "  --display-name NAME  product name for the dialog and the shortcut (Orvenna)\n"
    "  --folder-name NAME   install folder under the install root (Orvenna)\n"
    "  --launch-file NAME   program the desktop shortcut starts (Orvenna.exe)\n"
    "  --data               FILE is the data archive: its header names are\n"
    "                       written but never read, so the launch file need not\n"
    "                       be an entry\n";

// The JSON keys are listed in the order PrintJson writes them; a key added or renamed there needs
// the same change here.
const char kListHelp[] =
    "Usage: adspack list [--json] FILE\n"
    "\n"
    "Shows the header names and every entry: index, size, offset and name (in\n"
    "UTF-8; bytes that are not code page 932 text are shown as \\xNN), on\n"
    "stdout. Problems of the archive go to stderr and give exit status 1; a\n"
    "file that is no package archive at all gets one line saying so.\n"
    "\n"
    "  --json   one JSON object: display_name, folder_name, launch_file, count,\n"
    "           size, entries [{index, name, name_cp932 (hex), size, offset}],\n"
    "           problems\n";

// The limit of 259 bytes also stands in the message that PrintInstallerPaths builds, so the two
// have to change together.
const char kVerifyHelp[] =
    "Usage: adspack verify [--data] [--as-installer ROOT] FILE\n"
    "\n"
    "Checks every rule of the format: the header is complete, the entry count\n"
    "is 0 to 1001, every name field that is read has its NUL, every name is a\n"
    "plain file name and code page 932 text, no two names are the same file on\n"
    "Windows, the offsets do not decrease and stay within the file, the file is\n"
    "smaller than 2 GiB. For the program archive (the default) the header names\n"
    "must be plain file names and the launch file one of the entries.\n"
    "\n"
    "The report is the result, on stdout: one line per problem and a count of\n"
    "them (exit status 1), or one line \"FILE: ok\" with the entries and size.\n"
    "An error that stops the check goes to stderr with exit status 1: the file\n"
    "cannot be read, or is no package archive at all (a text file, say: one\n"
    "line, in place of a problem for each field).\n"
    "\n"
    "  --data               FILE is the data archive: its header names are not read\n"
    "  --as-installer ROOT  also print the folders and files that the installer\n"
    "                       writes: for the program archive ROOT is the install\n"
    "                       root (as \"C:\\Program Files\"), for the data archive the\n"
    "                       all-users profile (as \"C:\\ProgramData\"; the Windows\n"
    "                       Vista and later form). Paths longer than 259 bytes\n"
    "                       are problems.\n";

// The promise about links and folders is narrower than the check: Extract refuses to replace
// anything that is not a regular file, a FIFO or device included.
const char kExtractHelp[] =
    "Usage: adspack extract [--overwrite] [--raw-names] FILE DIR\n"
    "\n"
    "Writes every entry of the archive into DIR (made if missing), with the\n"
    "copy code the installer uses. The archive is checked first; an archive\n"
    "with problems is not extracted (they go to stderr, as all its errors do).\n"
    "Files are named in UTF-8. Existing files are not replaced unless\n"
    "--overwrite is given. On an error, the files this run made are removed\n"
    "again.\n"
    "\n"
    "  --overwrite   replace files that exist in DIR (never a link or a folder)\n"
    "  --raw-names   name the files with the code page 932 bytes of the archive\n";

const char kMainHelp[] =
    "Usage: adspack COMMAND [OPTION]... ARG...\n"
    "\n"
    "The package archives of the installation kit (dataa.ads, datab.ads).\n"
    "\n"
    "Commands:\n"
    "  create -o FILE PATH...   pack files into an archive\n"
    "  list [--json] FILE       show the header names and the entries\n"
    "  verify FILE              check the archive against the format\n"
    "  extract FILE DIR         write the entries into a folder\n"
    "\n"
    "  --help      this help; adspack COMMAND --help shows a command's options\n"
    "  --version   the version of the kit's tools\n"
    "\n"
    "Output: the result of a command goes to stdout (the listing of list, the\n"
    "report of verify, whose problem lines are its result); every error, and\n"
    "every problem that list or extract finds, goes to stderr. Exit status: 0\n"
    "done, 1 the job failed or the archive has problems, 2 wrong command line.\n";

// The two macros must expand to string literals, since the compiler joins them with their
// neighbours into one string.
const char kVersion[] = "adspack (" ORV_PROJECT_NAME " kit) " ORV_PROJECT_VERSION "\n";

// Both spellings of the output option are listed because Parse looks up exactly what was typed.
// The largest std::size_t as maxOperands means that create has no upper limit on paths, while
// extract needs exactly two operands. A new command needs only a row here and its line in
// kMainHelp.
const Command kCommands[] = {
    {"create", Create, {{"-o", true}, {"--output", true}, {"--display-name", true}, {"--folder-name", true},
                        {"--launch-file", true}, {"--data", false}}, 1, static_cast<std::size_t>(-1), kCreateHelp},
    {"list", List, {{"--json", false}}, 1, 1, kListHelp},
    {"verify", Verify, {{"--data", false}, {"--as-installer", true}}, 1, 1, kVerifyHelp},
    {"extract", Extract, {{"--overwrite", false}, {"--raw-names", false}}, 2, 2, kExtractHelp},
};

// Takes the arguments after the command name. Options and operands may be mixed in any order, and
// operands keep theirs. Whatever does not fit the command's row is thrown as a UsageError, before
// the command has done anything.
Args Parse(const Command& cmd, int argc, char** argv) {
  Args args;
  bool endOfOptions = false;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    // A lone "-" and an empty argument count as operands, as does everything after "--": "--
    // -x.bin" gives the operand "-x.bin".
    if (endOfOptions || a.size() < 2 || a[0] != '-') {
      args.operands.push_back(a);
      continue;
    }
    if (a == "--") {
      endOfOptions = true;
      continue;
    }
    std::string value;
    bool inlineValue = false;
    // Only long options can carry a value after "=". The split is at the first one, so
    // "--output=a=b" gives the value "a=b"; "-o=a" is left whole and is then an unknown option.
    if (a.compare(0, 2, "--") == 0 && a.find('=') != std::string::npos) {
      // The value is taken first, because the next line cuts it off the argument.
      value = a.substr(a.find('=') + 1);
      a = a.substr(0, a.find('='));
      inlineValue = true;
    }
    const Option* opt = nullptr;
    for (const Option& o : cmd.options)
      if (a == o.name) opt = &o;
    if (!opt) throw UsageError("unknown option " + a);
    // inlineValue tells "--output=" (an empty value, accepted) from "--output" with nothing after
    // it (an error). The following argument is taken whatever it looks like, so "-o --data" names
    // an output called "--data".
    if (opt->takesValue && !inlineValue) {
      if (i + 1 >= argc) throw UsageError(a + " needs a value");
      value = argv[++i];
    } else if (!opt->takesValue && inlineValue) {
      throw UsageError(a + " takes no value");
    }
    // Stored under the long name, so commands ask for one spelling only. When an option is
    // repeated the last value replaces the earlier one; an option without a value is stored with
    // an empty string.
    args.options[a == "-o" ? "--output" : a] = value;
  }
  // Counted after the loop, so an unknown option is reported ahead of a missing operand.
  if (args.operands.size() < cmd.minOperands) throw UsageError("missing operand");
  if (args.operands.size() > cmd.maxOperands) throw UsageError("too many operands");
  return args;
}

bool IsHelp(const char* a) { return std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0; }

}  // namespace
}  // namespace adspack

// Turns every outcome into an exit status: 2 for a wrong command line, 1 for a failed job,
// otherwise what the command returns.
int main(int argc, char** argv) {
  using namespace adspack;
  // Recognized only as the first argument; after a command name it goes through Parse like any
  // other option.
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs(kVersion, stdout);
    return 0;
  }
  // The same text serves two cases: help that was asked for goes to stdout with status 0, while a
  // missing command is an error, with stderr and status 2.
  if (argc < 2 || IsHelp(argv[1])) {
    std::fputs(kMainHelp, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const Command* cmd = nullptr;
  for (const Command& c : kCommands)
    if (std::strcmp(argv[1], c.name) == 0) cmd = &c;
  if (!cmd) {
    std::fprintf(stderr, "adspack: unknown command %s\nTry 'adspack --help'.\n", argv[1]);
    return 2;
  }
  // Help is looked for before Parse runs, so "adspack create --help" works without the operands
  // that create requires. The search ends at "--", after which "--help" is a plain operand.
  for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (IsHelp(argv[i])) {
      std::fputs(cmd->help, stdout);
      return 0;
    }
  try {
    // Parse finishes before run starts, so a wrong command line never leaves a job half done.
    return cmd->run(Parse(*cmd, argc - 2, argv + 2));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "adspack %s: %s\nTry 'adspack %s --help'.\n", cmd->name, e.what(), cmd->name);
    return 2;
  } catch (const Failure& e) {
    // A Failure may hold several lines, such as one for each file in the way of an extraction;
    // each gets the command's prefix.
    for (const std::string& line : e.lines) std::fprintf(stderr, "adspack %s: %s\n", cmd->name, line.c_str());
    return 1;
  } catch (const std::exception& e) {
    // Catches other standard exceptions, such as std::bad_alloc, so that they end in a message and
    // status 1 instead of std::terminate.
    std::fprintf(stderr, "adspack %s: %s\n", cmd->name, e.what());
    return 1;
  }
}
