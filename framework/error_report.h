// What the window-procedure dispatch does with an exception that left a
// message handler: the result by message and the report by exception kind.
// Pure tables, so that they run in host tests; the Win32 side applies them.
#pragma once

#include "framework/cstring.h"
#include "framework/exception.h"

namespace report {

// The window messages and message-box styles the tables speak of (their
// Windows values; the Win32 side checks them against <windows.h>).
constexpr unsigned kWmCreate = 0x0001;
constexpr unsigned kWmPaint = 0x000F;
constexpr unsigned kWmCommand = 0x0111;
constexpr unsigned kMbIconStop = 0x0010;
constexpr unsigned kMbIconExclamation = 0x0030;
constexpr unsigned kMbSystemModal = 0x1000;

// Framework strings used as fallbacks.
constexpr unsigned kNoErrorMessage = 61472;
constexpr unsigned kHelpFailed = 61703;
constexpr unsigned kInternalFailure = 61704;
constexpr unsigned kCommandFailure = 61705;

// How the dispatch finishes a message whose handler threw.
struct MessageRule {
  long result;          // the message's result
  bool validateWindow;  // ValidateRect on the whole window first (no repaint loop)
  bool report;          // show the exception to the user
  unsigned fallbackId;  // text when the exception has none (0: kNoErrorMessage)
};
// `fromControl`: for WM_COMMAND, lParam is a control's window (not a menu
// or accelerator command).
MessageRule RuleForMessage(unsigned message, bool fromControl);

enum class ExceptionKind { memory, user, other };
ExceptionKind KindOf(const CException& e);

struct ReportStyle {
  bool shown;
  unsigned type;  // MB_ flags of the message box
};
// The report of the dispatch, by kind.
ReportStyle DispatchStyle(ExceptionKind kind);
// The report inside UpdateData, by kind (its fallback is kInternalFailure).
ReportStyle DataExchangeStyle(ExceptionKind kind);

// The text shown: the exception's own message (at most 511 bytes), else the
// fallback string (kNoErrorMessage when fallbackId is 0).
CString ReportText(const CException& e, unsigned fallbackId);

}  // namespace report
