// What the dispatch does with an exception that left a handler: the
// result and report by message, the report by exception kind, the text.
#include <gtest/gtest.h>

#include "framework/error_report.h"

namespace {

using report::ExceptionKind;

// The origin flag matters for the command message alone: from a menu it falls back to 61705, from
// a control to 61704. The timer row sets the flag too and still expects result 0 and 61704, like
// the rows without it.
TEST(ErrorReportTest, ResultAndFallbackByMessage) {
  struct {
    const char* what;
    unsigned message;
    bool fromControl;
    // For WM_CREATE, -1 tells Windows to abandon the window, so creation fails. The command rows
    // expect 1, the rest 0.
    long result;
    // Set for WM_PAINT only: a window left invalid would be sent WM_PAINT again and again, and
    // fail each time.
    bool validate;
    bool report;
    unsigned fallback;
  } cases[] = {
      {"WM_CREATE: window not created", report::kWmCreate, false, -1, false, false, 0},
      {"WM_PAINT: validated, no report", report::kWmPaint, false, 0, true, false, 0},
      {"menu command", report::kWmCommand, false, 1, false, true, 61705},
      {"control notification", report::kWmCommand, true, 1, false, true, 61704},
      {"WM_INITDIALOG", 0x0110, false, 0, false, true, 61704},
      {"WM_SYSCOMMAND", 0x0112, false, 0, false, true, 61704},
      {"WM_TIMER", 0x0113, true, 0, false, true, 61704},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const report::MessageRule rule = report::RuleForMessage(c.message, c.fromControl);
    EXPECT_EQ(rule.result, c.result);
    EXPECT_EQ(rule.validateWindow, c.validate);
    EXPECT_EQ(rule.report, c.report);
    EXPECT_EQ(rule.fallbackId, c.fallback);
  }
}

// Kinds come first because both style functions take the kind, not the exception. A file exception
// and a plain one share the kind "other", so their boxes look alike.
TEST(ErrorReportTest, StyleByExceptionKind) {
  const CMemoryException memory;
  const CUserException user;
  const CFileException file(CFileException::fileNotFound, 2, "C:\\dataa.ads");
  const CException plain;
  EXPECT_EQ(report::KindOf(memory), ExceptionKind::memory);
  EXPECT_EQ(report::KindOf(user), ExceptionKind::user);
  EXPECT_EQ(report::KindOf(file), ExceptionKind::other);
  EXPECT_EQ(report::KindOf(plain), ExceptionKind::other);

  struct {
    ExceptionKind kind;
    // The dispatch and the data exchange have separate styles: "other" gives 0x0010 in one and
    // 0x0030 in the other, and memory carries the extra 0x1000 only in the dispatch.
    bool dispatchShown;
    unsigned dispatchType;
    bool exchangeShown;
    unsigned exchangeType;
  } cases[] = {
      {ExceptionKind::memory, true, 0x0030 | 0x1000, true, 0x0030},
      {ExceptionKind::user, false, 0, false, 0},
      {ExceptionKind::other, true, 0x0010, true, 0x0030},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(report::DispatchStyle(c.kind).shown, c.dispatchShown);
    // A kind that isn't shown has no meaningful type, so the zeros in the user row are never
    // compared.
    if (c.dispatchShown) {
      EXPECT_EQ(report::DispatchStyle(c.kind).type, c.dispatchType);
    }
    EXPECT_EQ(report::DataExchangeStyle(c.kind).shown, c.exchangeShown);
    if (c.exchangeShown) {
      EXPECT_EQ(report::DataExchangeStyle(c.kind).type, c.exchangeType);
    }
  }
}

TEST(ErrorReportTest, TextIsTheExceptionsOwnElseTheFallback) {
  const CFileException missing(CFileException::fileNotFound, 2, "D:\\表示\\dataa.ads");
  EXPECT_EQ(report::ReportText(missing, 61704), "D:\\表示\\dataa.ads が見つかりませんでした。");
  // Without a file name the text puts a fixed "untitled file" wording where the path would stand.
  const CFileException unnamed(CFileException::badSeek, 131);
  EXPECT_EQ(report::ReportText(unnamed, 61704), "無題のﾌｧｲﾙ のｼｰｸに失敗しました。");
  EXPECT_EQ(report::ReportText(CMemoryException(), 61704), "ﾒﾓﾘが不足しています。");
  // No message of its own: the fallback, or "no message" for none.
  EXPECT_EQ(report::ReportText(CException(), 61704), "ｱﾌﾟﾘｹｰｼｮﾝの内部ｴﾗｰです。");
  EXPECT_EQ(report::ReportText(CException(), 61705), "ｺﾏﾝﾄﾞの実行に失敗しました。");
  EXPECT_EQ(report::ReportText(CException(), 0), "ｴﾗｰ ﾒｯｾｰｼﾞはありません。");
}

}  // namespace
