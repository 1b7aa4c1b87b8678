/*
 * Uninstall is a series of gates: the entry's name, its registry key, its install folder and,
 * unless quiet, the user's answer must pass before RemoveTargets is called, so a Refused or
 * Declined return has deleted nothing. The registry key goes last, after the files, so a run that
 * fails on a file keeps the entry and can be started from it again. Errors leave through the stop
 * lambda, and the Host carries the talk with the user and the log.
 */
#include "uninstaller/registered_uninstall.h"

#include <string>

#include "framework/kit.h"
#include "framework/registry.h"
#include "framework/uninstall_entry.h"
#include "runtime/system.h"
#include "uninstaller/install_location.h"
#include "uninstaller/uninstall_command.h"

namespace registered {

namespace {

const char kNothingRemoved[] = "何も削除していません。";

CString Quoted(const CString& text) { return "「" + text + "」"; }

}  // namespace

CString Question() { return CString(kit::kDisplayName) + "をアンインストールしますか？"; }
CString DoneMessage() { return CString(kit::kDisplayName) + "のアンインストールが終了しました。"; }

Outcome Uninstall(const cmdline::Options& options, Host& host, bool* denied) {
  // Cleared first, so that the returns before any deletion report no refusal of access.
  if (denied) *denied = false;
  auto stop = [&](Outcome outcome, const CString& message) {
    // Noted before the quiet test, so a quiet run still hands its error to the log.
    host.Note("error", message);
    if (!options.quiet) host.Tell(message, Icon::Stop);
    return outcome;
  };
  const CString key = entry::ProductKey();
  const CString keyShown = entry::ProductKeyForDisplay();

  // Another product's entry names another product's files: never ours to remove.
  if (!location::SameName(options.entry, entry::kKeyName))
    return stop(Outcome::Refused, "登録" + Quoted(options.entry) + "はこの製品（" + kit::kDisplayName +
                                      "）の登録ではありません。" + kNothingRemoved);

  std::vector<registry::Value> values;
  const long rc = registry::ReadKey(key, &values);
  if (rc == 2) return stop(Outcome::Refused, "登録 " + keyShown + " がありません。" + kNothingRemoved);
  if (rc != 0)
    return stop(Outcome::Refused,
                "登録 " + keyShown + " を読めません（エラー " + std::to_string(rc) + "）。" + kNothingRemoved);

  const registry::Value* value = registry::Find(values, entry::kInstallLocation);
  if (!value || value->type != registry::Value::Type::Text || value->text.IsEmpty())
    return stop(Outcome::Refused, "登録 " + keyShown + " に " + entry::kInstallLocation + " がありません。" +
                                      kNothingRemoved);
  const CString folder = value->text;
  CString which;
  const location::Verdict verdict = location::Check(folder, kit::kFolderName, host.SystemFolders(), &which);
  if (verdict != location::Verdict::Ok) {
    CString reason = location::Reason(verdict);
    if (verdict == location::Verdict::SystemFolder) reason += Quoted(which);
    return stop(Outcome::Refused, "登録 " + keyShown + " の " + entry::kInstallLocation + Quoted(folder) +
                                      "は削除しません: " + reason + "。" + kNothingRemoved);
  }

  if (!options.quiet) {
    host.Note("question", Question());
    const bool yes = host.Ask(Question());
    host.Note("answer", yes ? "Yes" : "No");
    if (!yes) return Outcome::Declined;
  }

  host.BeforeRemoval(folder);
  rt::Screen::SetMousePointer(rt::vbHourglass);
  // Declared outside the try block so that the handler can name the target at which the removal
  // stopped.
  CString current;
  try {
    RemoveTargets(folder, &current, [&host](const CString& target) { host.Note("removed", target); });
  } catch (const rt::RuntimeError& e) {
    if (denied) *denied = e.Number() == rt::errPermissionDenied;
    // Restored before stop, so that the user does not read the message under an hourglass.
    rt::Screen::SetMousePointer(rt::vbDefault);
    return stop(Outcome::Failed, Quoted(current) + "を削除できませんでした: " + e.Description() + "\n登録 " +
                                     keyShown + " は残してあります。");
  }
  const long deleted = registry::DeleteKey(key);
  rt::Screen::SetMousePointer(rt::vbDefault);
  if (deleted == 0) host.Note("entry", "removed " + keyShown);
  if (denied) *denied = deleted == 5;  // ERROR_ACCESS_DENIED
  // 2 means that the key was already gone, which is the wanted end state, so the run still counts
  // as Done; only the "entry" step is not noted then.
  if (deleted != 0 && deleted != 2)
    return stop(Outcome::Failed, "ファイルは削除しましたが、登録 " + keyShown + " を削除できませんでした（エラー " +
                                     std::to_string(deleted) + "）。");
  host.Note("message", DoneMessage());
  if (!options.quiet) host.Tell(DoneMessage(), Icon::Information);
  return Outcome::Done;
}

}  // namespace registered
