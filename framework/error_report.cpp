/*
 * Looks up how a message whose handler threw is finished. The message selects the result and the
 * fallback text; the exception's kind, found by KindOf, selects the style of the box. ReportText
 * joins the two sides: it uses the fallback only when the exception supplies no text.
 */
#include "framework/error_report.h"

namespace report {
namespace {

struct MessageRow {
  unsigned message;  // 0: every other message
  int commandFrom;   // for WM_COMMAND: 0 menu or accelerator, 1 control; -1 any
  MessageRule rule;
};

// Searched from the top: the row with message 0 matches everything and must stay last, or the rows
// below it are never reached. The result -1 makes the window's creation fail.
const MessageRow kMessageRules[] = {
    {kWmCreate, -1, {-1, false, false, 0}},
    {kWmPaint, -1, {0, true, false, 0}},
    {kWmCommand, 0, {1, false, true, kCommandFailure}},
    {kWmCommand, 1, {1, false, true, kInternalFailure}},
    {0, -1, {0, false, true, kInternalFailure}},
};

struct KindRow {
  ExceptionKind kind;
  ReportStyle dispatch;
  ReportStyle dataExchange;
};

const KindRow kKindStyles[] = {
    {ExceptionKind::memory, {true, kMbIconExclamation | kMbSystemModal}, {true, kMbIconExclamation}},
    {ExceptionKind::user, {false, 0}, {false, 0}},
    {ExceptionKind::other, {true, kMbIconStop}, {true, kMbIconExclamation}},
};

const KindRow& RowFor(ExceptionKind kind) {
  for (const KindRow& row : kKindStyles)
    if (row.kind == kind) return row;
  // Index 2 is the row of ExceptionKind::other, so the order of kKindStyles matters.
  return kKindStyles[2];
}

}  // namespace

MessageRule RuleForMessage(unsigned message, bool fromControl) {
  const int from = fromControl ? 1 : 0;
  for (const MessageRow& row : kMessageRules) {
    if (row.message == 0) return row.rule;
    // WM_COMMAND from a control has from = 1: the row with commandFrom 0 is passed over and the
    // next gives kInternalFailure.
    if (row.message == message && (row.commandFrom < 0 || row.commandFrom == from)) return row.rule;
  }
  return kMessageRules[sizeof kMessageRules / sizeof kMessageRules[0] - 1].rule;
}

ExceptionKind KindOf(const CException& e) {
  if (dynamic_cast<const CMemoryException*>(&e)) return ExceptionKind::memory;
  if (dynamic_cast<const CUserException*>(&e)) return ExceptionKind::user;
  return ExceptionKind::other;
}

ReportStyle DispatchStyle(ExceptionKind kind) { return RowFor(kind).dispatch; }
ReportStyle DataExchangeStyle(ExceptionKind kind) { return RowFor(kind).dataExchange; }

CString ReportText(const CException& e, unsigned fallbackId) {
  char text[512];
  // An exception that returns true with an empty text gets the fallback too.
  if (e.GetErrorMessage(text, sizeof text) && text[0]) return CString(text);
  return LoadFrameworkString(fallbackId ? fallbackId : kNoErrorMessage);
}

}  // namespace report
