// The exit codes of both programs, one table: what a script that ran the
// installer or the uninstaller learns from its status, in silent and in
// interactive mode alike. docs/exit-codes.md lists the same rows (a host
// test keeps the two in step).
#pragma once

namespace exitcode {

enum Code : int {
  kDone = 0,
  kFailed = 1,
  kBadCommandLine = 2,
  kKitUnreadable = 3,
  kFileError = 4,
  kClosedByUser = 5,
  kNotElevated = 6,
  kRefused = 7,
};

struct Row {
  Code code;
  const char* meaning;  // for the log: "exit code N: meaning"
  const char* text;     // for the usage (code page 932)
};

inline constexpr Row kTable[] = {
    {kDone, "done", "完了"},
    {kFailed, "stopped by an internal error (out of memory)", "内部エラー"},
    {kBadCommandLine, "bad command line: nothing done", "コマンドラインの誤り（何もしていません）"},
    {kKitUnreadable, "the kit is not readable: an archive missing or malformed", "キットを読めません（アーカイブがないか壊れています）"},
    {kFileError, "a file error while installing or removing", "インストール中またはアンインストール中のファイルのエラー"},
    {kClosedByUser, "closed by the user before anything was done", "何もせずに閉じられました"},
    {kNotElevated, "not elevated: administrator rights are needed", "管理者として実行されていません"},
    {kRefused, "refused: the entry is not this product's, is missing, or names no folder of ours; nothing removed",
     "登録を使えないため何も削除していません"},
};

// The row's meaning, or null for a code that is not in the table.
inline const char* Meaning(int code) {
  for (const Row& row : kTable)
    if (row.code == code) return row.meaning;
  return nullptr;
}

}  // namespace exitcode
