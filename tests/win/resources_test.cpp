// The installer's resources as the program loads them: windres must have
// kept every text byte-exact in code page 932, and the templates, icon,
// version block and manifest must be what the dialogs and Windows expect.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "framework/res/framework_strings.h"
#include "framework/win32/win32.h"
#include "installer/res/resource.h"
#include "tests/win/own_resources.h"

namespace {

// Checks resources against literal expected values. Dialog templates take the longest path:
// CheckDialog gets raw bytes from OwnResource and walks them with a TemplateReader, whose position
// moves on with each read, so the reads have to follow the template's layout field by field.
// ClassName then makes named and numbered control classes comparable. The strings and the final
// icon check go through Windows calls instead, and the tests share no state.
std::string LoadText(UINT id) {
  char text[512];
  // The count leaves out the terminator and is 0 for an id that does not exist, so a missing
  // string and an empty one both come back as "".
  int n = ::LoadStringA(Self(), id, text, sizeof text);
  return std::string(text, n > 0 ? n : 0);
}

TEST(ResourcesTest, StringsAreByteExact) {
  EXPECT_EQ(LoadText(IDS_ABOUTBOX), "pellisor のﾊﾞｰｼﾞｮﾝ情報(&A)...");
  EXPECT_EQ(LoadText(57344), "");  // no application title: the file name is used
// The list macro takes another macro and applies it to its id and text pairs, so a string added to
// the list is tested without a change here.
#define ORV_CHECK_STRING(id, text) EXPECT_EQ(LoadText(id), text) << id;
  ORV_FRAMEWORK_STRINGS(ORV_CHECK_STRING)
#undef ORV_CHECK_STRING
}

// A DLGTEMPLATEEX read field by field.
class TemplateReader {
 public:
  explicit TemplateReader(const BYTE* p) : p_(p) {}
  // Copied with memcpy because p_ need not be aligned for the type being read.
  WORD Word() { WORD v; std::memcpy(&v, p_, 2); p_ += 2; return v; }
  DWORD Dword() { DWORD v; std::memcpy(&v, p_, 4); p_ += 4; return v; }
  BYTE Byte() { return *p_++; }
  // A string, or "#n" for an ordinal; texts in the ANSI code page.
  std::string SzOrOrd() {
    // 0xFFFF marks an ordinal in the next word: FFFF 0080 gives "#128". The cast to short makes
    // values from 0x8000 up print as negative.
    if (Word() == 0xFFFF) return "#" + std::to_string(static_cast<short>(Word()));
    // The word was already the first character, or the terminator of an empty string, so it is put
    // back for String() to read.
    p_ -= 2;
    return String();
  }
  std::string String() {
    const wchar_t* w = reinterpret_cast<const wchar_t*>(p_);
    std::size_t n = std::wcslen(w);
    // Steps over the terminator too; an empty string still takes 2 bytes.
    p_ += 2 * (n + 1);
    char text[512];
    // The length passed excludes the terminator, so none is written. An empty text, or one too
    // long for the buffer, returns 0 and gives "".
    int len = ::WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(n), text, sizeof text, nullptr, nullptr);
    return std::string(text, len > 0 ? len : 0);
  }
  // Rounds the offset from the template's start, not the address, up to a multiple of 4: offset 26
  // moves by 2 to 28, and 28 stays because 4 % 4 is 0.
  void AlignDword(const BYTE* base) { p_ += (4 - (p_ - base) % 4) % 4; }

 private:
  const BYTE* p_;
};

// A predefined control class, whether the template names it or gives its ordinal.
std::string ClassName(std::string name) {
  const char* byOrdinal[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX"};
  // "#128" becomes BUTTON and "#131" LISTBOX; an ordinal outside these four falls through
  // unchanged.
  for (int i = 0; i < 4; ++i)
    if (name == "#" + std::to_string(0x80 + i)) return byOrdinal[i];
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return name;
}

struct ExpectedDialog {
  std::string caption;
  DWORD style, exStyle;
  short x, y, cx, cy;
};

struct ExpectedControl {
  int id;
  const char* className;
  const char* text;       // null: not checked
  short x, y, cx, cy;
  DWORD style;            // complete, WS_CHILD included
};

// Controls are compared by position, so their order in the template is checked as well as their
// fields.
void CheckDialog(UINT templateId, const ExpectedDialog& d, const std::vector<ExpectedControl>& controls) {
  const BYTE* base = OwnResource(templateId, 5);  // RT_DIALOG
  ASSERT_NE(base, nullptr);
  TemplateReader r(base);
  // Version and signature are fatal checks because an old-style template has a different layout,
  // and every later read would land on the wrong field.
  ASSERT_EQ(r.Word(), 1);       // dlgVer
  ASSERT_EQ(r.Word(), 0xFFFF);  // signature: DLGTEMPLATEEX
  r.Dword();                    // helpID
  // The extended style is stored before the style, the reverse of their order in ExpectedDialog.
  EXPECT_EQ(r.Dword(), d.exStyle);
  EXPECT_EQ(r.Dword(), d.style);
  const WORD count = r.Word();
  // Not fatal: the loop below stops at the shorter of the two lists, so the controls they share
  // are still compared.
  EXPECT_EQ(count, controls.size());
  const short x = r.Word(), y = r.Word(), cx = r.Word(), cy = r.Word();
  EXPECT_EQ(x, d.x);
  EXPECT_EQ(y, d.y);
  EXPECT_EQ(cx, d.cx);
  EXPECT_EQ(cy, d.cy);
  EXPECT_EQ(r.SzOrOrd(), "");  // no menu
  EXPECT_EQ(r.SzOrOrd(), "");  // the dialog class
  EXPECT_EQ(r.String(), d.caption);
  // These font fields exist only in a template with DS_SETFONT. A dialog without that style would
  // have control data here, so it could not be checked with this function.
  EXPECT_EQ(r.Word(), 9);  // point size
  EXPECT_EQ(r.Word(), 0);  // weight
  EXPECT_EQ(r.Byte(), 0);  // italic
  EXPECT_EQ(r.Byte(), 1);  // DEFAULT_CHARSET
  EXPECT_EQ(r.String(), "ＭＳ Ｐゴシック");

  for (std::size_t i = 0; i < count && i < controls.size(); ++i) {
    const ExpectedControl& c = controls[i];
    SCOPED_TRACE(testing::Message() << "control " << i << " id " << c.id);
    // Each control starts on a 4-byte boundary, while the strings before it can end on any even
    // offset.
    r.AlignDword(base);
    r.Dword();  // helpID
    EXPECT_EQ(r.Dword(), 0u);
    EXPECT_EQ(r.Dword(), c.style);
    const short cxs = r.Word(), cys = r.Word(), ccx = r.Word(), ccy = r.Word();
    EXPECT_EQ(cxs, c.x);
    EXPECT_EQ(cys, c.y);
    EXPECT_EQ(ccx, c.cx);
    EXPECT_EQ(ccy, c.cy);
    // The id is 32 bits wide here: 0xFFFFFFFF casts to the -1 used for static controls, while
    // 0x0000FFFF would be 65535 and fail.
    EXPECT_EQ(static_cast<int>(r.Dword()), c.id);
    EXPECT_EQ(ClassName(r.SzOrOrd()), c.className);
    const std::string text = r.SzOrOrd();
    if (c.text) {
      EXPECT_EQ(text, c.text);
    }
    // Size in bytes of the creation data that follows; it has to be skipped to reach the next
    // control.
    const WORD extra = r.Word();
    for (WORD k = 0; k < extra; ++k) r.Byte();
  }
}

// Styles are compared whole, so this also holds the OK button to having no WS_VISIBLE.
TEST(ResourcesTest, InstallerDialogTemplate) {
  CheckDialog(IDD_INSTALLER_DIALOG,
              {"インストーラ", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
               WS_EX_APPWINDOW, 0, 0, 250, 190},
              {
                  {IDOK, "BUTTON", "OK", 95, 150, 6, 6, WS_CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP},
                  {IDCANCEL, "BUTTON", "閉じる", 180, 170, 60, 15, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
                  {IDC_INSTALL, "BUTTON", "インストール", 180, 150, 60, 15,
                   WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
                  {IDC_INSTALL_ROOT, "EDIT", "", 10, 130, 165, 12,
                   WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP},
                  {IDC_CHANGE_FOLDER, "BUTTON", "フォルダを変える", 180, 130, 60, 15,
                   WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
                  {IDC_LINES, "LISTBOX", "", 10, 5, 230, 115,
                   WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT |
                       WS_TABSTOP},
              });
}

TEST(ResourcesTest, AboutBoxTemplate) {
  CheckDialog(IDD_ABOUTBOX,
              {"pellisorのﾊﾞｰｼﾞｮﾝ情報", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0,
               235, 55},
              {
                  {-1, "STATIC", "#128", 11, 17, 20, 20, WS_CHILD | WS_VISIBLE | SS_ICON},
                  {-1, "STATIC", "pellisor Version 1.0", 40, 10, 119, 8,
                   WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP},
                  {-1, "STATIC", nullptr, 40, 25, 119, 8, WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP},
                  {IDOK, "BUTTON", "OK", 178, 7, 50, 14, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
              });
}

#pragma pack(push, 2)
// Packing to 2 keeps an entry at 14 bytes. Default alignment would pad it to 16, and entries[1]
// would be read 2 bytes too late.
struct GroupIconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(ResourcesTest, IconHasSixteenColourImagesOf32And16) {
  const BYTE* data = OwnResource(IDR_MAINFRAME, 14);  // RT_GROUP_ICON
  ASSERT_NE(data, nullptr);
  const WORD* dir = reinterpret_cast<const WORD*>(data);
  // The third header word is the image count; the entries follow the three words, at byte 6.
  ASSERT_EQ(dir[2], 2);
  const GroupIconEntry* entries = reinterpret_cast<const GroupIconEntry*>(data + 6);
  EXPECT_EQ(entries[0].width, 32);
  EXPECT_EQ(entries[0].height, 32);
  EXPECT_EQ(entries[1].width, 16);
  EXPECT_EQ(entries[1].height, 16);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(entries[i].colours, 16);
    EXPECT_EQ(entries[i].bitCount, 4);
  }
  EXPECT_NE(::LoadIconA(Self(), MAKEINTRESOURCEA(IDR_MAINFRAME)), nullptr);
}

TEST(ResourcesTest, VersionBlock) {
  std::vector<char> block = OwnVersionBlock();
  ASSERT_FALSE(block.empty());

  UINT n = 0;
  VS_FIXEDFILEINFO* fixed = VersionValue<VS_FIXEDFILEINFO>(block, "\\", &n);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));

  ExpectJapaneseVersionTexts(block, {
      {"CompanyName", ""},
      {"FileDescription", "pellisor MFC ｱﾌﾟﾘｹｰｼｮﾝ"},
      {"FileVersion", "1, 0, 0, 1"},
      {"InternalName", "pellisor"},
      {"LegalTrademarks", ""},
      {"OriginalFilename", "pellisor.EXE"},
      {"ProductName", "pellisor ｱﾌﾟﾘｹｰｼｮﾝ"},
      {"ProductVersion", "1, 0, 0, 1"},
  });
}

TEST(ResourcesTest, ManifestAsksForAdministratorAndNamesNoSupportedOs) {
  std::string xml = OwnManifest();
  ASSERT_FALSE(xml.empty());
  // A plain text search, so level has to be the first attribute, in double quotes.
  EXPECT_NE(xml.find("<requestedExecutionLevel level=\"requireAdministrator\""), std::string::npos);
  EXPECT_EQ(xml.find("supportedOS"), std::string::npos);
}

}  // namespace
