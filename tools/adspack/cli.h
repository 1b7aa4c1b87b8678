// What the subcommands share: their parsed arguments and how they fail.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace adspack {

struct Args {
  std::map<std::string, std::string> options;  // "--name" to its value ("" for a flag)
  std::vector<std::string> operands;
  bool Has(const std::string& name) const { return options.count(name) != 0; }
  std::string Get(const std::string& name, const std::string& fallback) const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
};

// A wrong command line: reported with a pointer to --help, exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A failure of the job: each line is reported on stderr, exit status 1.
struct Failure : std::runtime_error {
  explicit Failure(const std::string& line) : std::runtime_error(line), lines{line} {}
  explicit Failure(std::vector<std::string> all) : std::runtime_error(all.empty() ? "" : all[0]), lines(std::move(all)) {}
  std::vector<std::string> lines;
};

int Create(const Args& args);
int List(const Args& args);
int Verify(const Args& args);
int Extract(const Args& args);

// The default header names: those of the product this kit ships.
constexpr const char* kDefaultDisplayName = "Orvenna";
constexpr const char* kDefaultFolderName = "Orvenna";
constexpr const char* kDefaultLaunchFile = "Orvenna.exe";

}  // namespace adspack
