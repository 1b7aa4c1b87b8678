#include "uninstaller/command_line.h"

#include <string>

#include "framework/cp932.h"
#include "framework/exit_code.h"
#include "framework/uninstall_entry.h"
#include "framework/win_path.h"

namespace cmdline {

namespace {

// As the installer's: a path the Windows calls take whole.
constexpr int kMaxPath = 259;

// An empty text: accepted; else what is wrong.
using Setter = CString (*)(Options*, const CString& value);

CString SetEntry(Options* o, const CString& value) {
  if (!o->entry.IsEmpty()) return "が二度指定されています";
  if (value.IsEmpty()) return "の値がありません";
  o->entry = value;
  o->registered = true;
  return CString();
}

CString SetQuiet(Options* o, const CString&) {
  if (o->quiet) return "が二度指定されています";
  o->quiet = true;
  return CString();
}

CString SetUsage(Options* o, const CString&) {
  o->usage = true;
  return CString();
}

// A file name: characters a name may hold, not a folder (a final "\" would
// also escape the quote the copy's command line puts around it).
CString SetLog(Options* o, const CString& value) {
  if (o->hasLog) return "が二度指定されています";
  if (value.IsEmpty()) return "の値がありません";
  if (winpath::HasForbiddenCharacter(value)) return "にファイル名に使えない文字があります";
  if (value.GetLength() > kMaxPath) return "のパスが長すぎます（259 バイトまで）";
  const char* last = cp932::FindLast(value, [](char) { return true; });  // the last one-byte character
  if (last && cp932::IsSeparator(*last) && !last[1]) return "にはファイルを指定してください";
  o->hasLog = true;
  o->log = value;
  return CString();
}

// A decimal handle value, nothing else.
bool Handle(const CString& value, unsigned long* out) {
  const std::string& v = value.str();
  if (v.empty() || v.size() > 10 || *out) return false;
  unsigned long long n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n == 0 || n > 0xFFFFFFFFull) return false;
  *out = static_cast<unsigned long>(n);
  return true;
}

CString SetWaitFor(Options* o, const CString& value) {
  return Handle(value, &o->waitFor) ? CString() : CString("の値が正しくありません");
}
CString SetRelease(Options* o, const CString& value) {
  return Handle(value, &o->release) ? CString() : CString("の値が正しくありません");
}

struct Row {
  const char* name;
  bool takesValue;
  Setter apply;
};

const Row kSwitches[] = {
    {entry::kEntrySwitch, true, SetEntry}, {entry::kQuietSwitch, false, SetQuiet}, {"LOG", true, SetLog},
    {"?", false, SetUsage},                {kWaitSwitch, true, SetWaitFor},        {kReleaseSwitch, true, SetRelease},
};

// What is wrong with `arg` (empty when nothing is).
CString Apply(const Argument& arg, Options* o) {
  const Switch s = SplitSwitch(arg.text);
  if (!s.isSwitch) return "スイッチではない引数です: " + arg.text;
  for (const Row& row : kSwitches) {
    if (!(s.name == CString(row.name))) continue;
    const CString what = CString("/") + row.name + (row.takesValue ? "= " : " ");
    if (!arg.exact) return what + "にコード ページ 932 で表せない文字があります: " + arg.text;
    if (row.takesValue && !s.hasValue) return what + "の値がありません: " + arg.text;
    if (!row.takesValue && s.hasValue) return what + "には値を付けられません: " + arg.text;
    const CString problem = row.apply(o, s.value);
    return problem.IsEmpty() ? problem : what + problem + ": " + arg.text;
  }
  return "不明なスイッチです: " + arg.text;
}

}  // namespace

Result Parse(const Arguments& args) {
  Result r;
  // /S and /LOG= first, wherever they stand: they decide where an error goes.
  for (const Argument& arg : args) {
    const Switch s = SplitSwitch(arg.text);
    if (!s.isSwitch || !arg.exact) continue;
    Options probe;
    if (s.name == entry::kQuietSwitch && !s.hasValue) r.quiet = true;
    if (s.name == "LOG" && s.hasValue && r.log.IsEmpty() && SetLog(&probe, s.value).IsEmpty()) r.log = s.value;
  }
  auto fail = [&r](const Argument& arg, const CString& problem) {
    r.bad = arg.text;
    r.problem = problem;
    r.options = Options();
    return r;
  };
  for (const Argument& arg : args) {
    const CString problem = Apply(arg, &r.options);
    if (!problem.IsEmpty()) return fail(arg, problem);
  }
  // /S, /LOG= and the handles belong to a registered run: alone they would
  // change the window's run, which reads no switch.
  if (!r.options.registered && !r.options.usage &&
      (r.options.quiet || r.options.hasLog || r.options.waitFor || r.options.release))
    return fail(args.front(), "/" + CString(entry::kEntrySwitch) + "= がありません: " + args.front().text);
  r.ok = true;
  return r;
}

Result Parse(const std::vector<CString>& args) {
  Arguments exact;
  for (const CString& a : args) exact.push_back(Argument{a, true});
  return Parse(exact);
}

// The line under an error, as the program has always given it.
CString Synopsis() { return CString("使い方: uninstall.exe [/ENTRY=\"登録の名前\" [/S]]"); }

CString Usage() {
  CString text = "使い方: uninstall.exe [/ENTRY=\"登録の名前\" [/S] [/LOG=ファイル]] [/?]\n";
  text += "/ENTRY=名前  この名前の登録からアンインストールします。\n";
  text += "/S  確認もメッセージも出さずにアンインストールします。メッセージはログに書きます。\n";
  text += "/LOG=ファイル  手順とメッセージをこのファイルに追記します。\n";
  text += "/?  この説明を表示します。\n";
  text += "終了コード:";
  for (const exitcode::Row& row : exitcode::kTable)
    text += "\n" + CString(std::to_string(static_cast<int>(row.code))) + "  " + row.text;
  return text;
}

}  // namespace cmdline
