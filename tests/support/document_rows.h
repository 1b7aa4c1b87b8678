// The row ids of a document's table, for tests that keep a document and a
// table of cases in step.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

// The first group of each line of `path` that `rowId` matches, in order,
// each followed by a space.
inline std::string DocumentRowIds(const std::string& path, const std::regex& rowId) {
  std::ifstream doc(path);
  if (!doc) ADD_FAILURE() << "cannot read " << path;
  std::string line, ids;
  std::smatch m;
  while (std::getline(doc, line))
    if (std::regex_search(line, m, rowId)) ids += m[1].str() + " ";
  return ids;
}

// The ids of a table of cases (each with a member `id`), as DocumentRowIds
// gives a document's: each followed by a space.
template <typename Rows>
std::string TableRowIds(const Rows& rows) {
  std::string ids;
  for (const auto& r : rows) ids += std::string(r.id) + " ";
  return ids;
}
