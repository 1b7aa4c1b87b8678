/*
 * Parses the arguments in two passes: the first looks only for /S, the second checks every
 * argument and fills the options. A problem never stops the parse; the first one is kept as the
 * error and later arguments are still read, so options can be set beside an error and callers have
 * to look at the error first. The usage text is built here too, its exit codes taken from the
 * shared table.
 */
#include "installer/command_line.h"


#include "framework/cp932.h"
#include "framework/exit_code.h"
#include "framework/win_path.h"

namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Meaningful only for a letter that IsDriveLetter accepts; both cases give 0 to 25.
int DriveIndex(char c) { return (c >= 'a' ? c - 'a' : c - 'A'); }

// What is wrong with the value of NAME= (empty when nothing is).
CString CheckPath(const CString& name, const Argument& arg, const Switch& s) {
  const CString what = "/" + name + "= ";
  // Tested first: when the text has no exact code page 932 form, the checks below would judge a
  // value that differs from what was typed.
  if (!arg.exact) return what + "にコード ページ 932 で表せない文字があります: " + arg.text;
  if (s.value.IsEmpty()) return what + "の値がありません: " + arg.text;
  if (winpath::HasForbiddenCharacter(s.value)) return what + "にファイル名に使えない文字があります: " + s.value;
  if (s.value.GetLength() > kMaxCommandLinePath) return what + "のパスが長すぎます（259 バイトまで）: " + s.value;
  return CString();
}

CString CheckRoot(const Argument& arg, const Switch& s, unsigned long drives) {
  CString problem = CheckPath("DIR", arg, s);
  if (!problem.IsEmpty()) return problem;
  const char* v = s.value;
  // CheckPath has already refused an empty value, and the tests stop at the first mismatch, so for
  // "D:" the last one reads the terminator and nothing beyond it.
  if (!IsDriveLetter(v[0]) || v[1] != ':' || !cp932::IsSeparator(v[2]))
    return "/DIR= にはドライブから始まるフォルダ（D:\\... の形）を指定してください: " + s.value;
  // For "d:\Apps" the index is 3, so bit 3 (mask 8) must be set.
  if (!(drives & (1ul << DriveIndex(v[0])))) return "/DIR= のドライブがありません: " + s.value;
  return CString();
}

}  // namespace

InstallerOptions ParseInstallerCommandLine(const Arguments& args, unsigned long drives) {
  InstallerOptions o;
  bool seenRoot = false, seenLog = false;
  // Keeps the earliest problem; later calls change nothing.
  auto fail = [&o](const CString& problem) {
    if (o.error.IsEmpty()) o.error = problem;
  };
  // /S first, wherever it stands: it decides where every error goes.
  for (const Argument& arg : args) {
    const Switch s = SplitSwitch(arg.text);
    // "/S=1" does not turn silent mode on; the second pass reports it as a flag given a value.
    if (s.isSwitch && s.name == "S" && !s.hasValue) o.silent = true;
  }
  for (const Argument& arg : args) {
    const Switch s = SplitSwitch(arg.text);
    if (!s.isSwitch) {
      fail("スイッチではない引数です: " + arg.text);
      continue;
    }
    const bool flag = s.name == "S" || s.name == "?" || s.name == "NOSHORTCUT";
    const bool valued = s.name == "DIR" || s.name == "LOG";
    if (!flag && !valued) {
      fail("不明なスイッチです: " + arg.text);
      continue;
    }
    if (flag) {
      // A plain /S matches no branch here because the first pass has already taken it.
      if (s.hasValue) fail("/" + s.name + " には値を付けられません: " + arg.text);
      else if (s.name == "?") o.usage = true;
      else if (s.name == "NOSHORTCUT") o.noShortcut = true;
      continue;
    }
    bool& seen = s.name == "DIR" ? seenRoot : seenLog;
    if (seen) {
      fail("/" + s.name + "= が二度指定されています: " + arg.text);
      continue;
    }
    // Set before the value is checked, so a second /DIR= counts as a repeat even when the first
    // was refused, and its value is not taken.
    seen = true;
    if (!s.hasValue) {
      fail("/" + s.name + "= の値がありません: " + arg.text);
      continue;
    }
    const CString problem = s.name == "DIR" ? CheckRoot(arg, s, drives) : CheckPath("LOG", arg, s);
    if (!problem.IsEmpty()) {
      fail(problem);
    } else if (s.name == "DIR") {
      // "C:\" is 3 bytes long and keeps its separator, since "C:" alone would mean the current
      // folder of that drive.
      o.hasRoot = true;
      // As the folder chooser gives a folder: no final "\" but on a drive's top folder.
      o.root = s.value.GetLength() > 3 ? winpath::WithoutTrailingSeparator(s.value) : s.value;
    } else {
      o.hasLog = true;
      o.log = s.value;
    }
  }
  return o;
}

CString InstallerSynopsis(const char* appName) {
  return CString("使い方: ") + appName + " [/S] [/DIR=フォルダ] [/LOG=ファイル] [/NOSHORTCUT] [/?]";
}

CString InstallerUsage(const char* appName) {
  CString text = InstallerSynopsis(appName) + "\n";
  text += "/S  画面を出さずにインストールします。メッセージはログに書きます。\n";
  text += "/DIR=フォルダ  この下にインストールします（既定は C:\\Program Files）。\n";
  text += "/LOG=ファイル  手順とメッセージをこのファイルに追記します。\n";
  text += "/NOSHORTCUT  デスクトップにショートカットを作りません。\n";
  text += "/?  この説明を表示します。\n";
  text += "終了コード:";
  for (const exitcode::Row& row : exitcode::kTable) {
    // The break goes before each row, so the text ends without a newline.
    text += "\n";
    text += CString(std::to_string(static_cast<int>(row.code))) + "  " + row.text;
  }
  return text;
}
