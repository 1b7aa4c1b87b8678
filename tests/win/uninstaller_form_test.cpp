// The uninstaller's window and resources as the program makes and loads
// them: sizes at 96 dpi, texts byte-exact, the button's focus and font, the
// icon group, the version block and the manifest.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/win32/win32.h"
#include "tests/win/own_resources.h"
#include "uninstaller/win32/form1.h"

// The form's button runs this; the test never presses it.
void Command2_Click() { ADD_FAILURE() << "Command2_Click ran"; }

namespace {

// Creates the real form and measures its window and button through Windows calls, then checks the
// icon group, version texts and manifest in separate tests. The form test depends on order: the
// resolution is settled before any size is compared, and the initial focus is read before the test
// moves it.
std::string Text(HWND w) {
  char text[256];
  int n = ::GetWindowTextA(w, text, sizeof text);
  return std::string(text, n > 0 ? n : 0);
}

TEST(UninstallerFormTest, WindowButtonAndFocus) {
  Form1 form;
  ASSERT_TRUE(form.Create(Self(), SW_SHOWNORMAL));
  // Searches by class name alone, so a wrong title shows up as a text mismatch and not as a
  // missing window.
  HWND w = ::FindWindowA("OrvennaUninstallForm", nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Text(w), "アンインストール");

  HDC screen = ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  ASSERT_EQ(dpi, 96) << "the sizes below are for 96 dpi";
  RECT client;
  ::GetClientRect(w, &client);
  // A client rectangle starts at 0, 0, so right and bottom are the width and height.
  EXPECT_EQ(client.right, 278);
  EXPECT_EQ(client.bottom, 68);

  HWND button = ::GetDlgItem(w, 1);
  ASSERT_NE(button, nullptr);
  // First child and no next sibling together prove that the window has exactly one child.
  EXPECT_EQ(::GetWindow(w, GW_CHILD), button);
  EXPECT_EQ(::GetWindow(button, GW_HWNDNEXT), nullptr) << "the button is the only control";
  EXPECT_EQ(Text(button), "Orvennaをアンインストール");
  // Filled in screen coordinates, then mapped as two points into the form's client area, so left
  // and top below are offsets within the form.
  RECT r;
  ::GetWindowRect(button, &r);
  ::MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 24);
  EXPECT_EQ(r.top, 16);
  EXPECT_EQ(r.right - r.left, 225);
  EXPECT_EQ(r.bottom - r.top, 33);
  LONG style = ::GetWindowLongA(button, GWL_STYLE);
  EXPECT_TRUE(style & WS_TABSTOP);
  EXPECT_TRUE(::IsWindowEnabled(button));
  EXPECT_EQ(::GetFocus(), button);
  HGDIOBJ gui = ::GetStockObject(DEFAULT_GUI_FONT);
  // Compares handles, not font properties: the button must use the stock font object itself.
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(::SendMessageA(button, WM_GETFONT, 0, 0)), gui);

  // The focus comes back to the button whenever the window gets it.
  ::SetFocus(w);
  // SetFocus delivers its messages before it returns, so no message loop is needed to see the
  // focus move on.
  EXPECT_EQ(::GetFocus(), button);
  ::DestroyWindow(w);
}

TEST(UninstallerResourcesTest, IconGroupOfThreeImages) {
  const BYTE* p = OwnResource(1, 14);  // RT_GROUP_ICON
  ASSERT_NE(p, nullptr);
  WORD count;
  std::memcpy(&count, p + 4, 2);
  ASSERT_EQ(count, 3);
  struct {
    BYTE width, height, colours;
    WORD bits;
  } expected[] = {{32, 32, 2, 1}, {32, 32, 16, 4}, {16, 16, 16, 4}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Entries are 14 bytes after a 6-byte header, so they start at 6, 20 and 34; the bit count
    // lies 6 bytes into each.
    const BYTE* e = p + 6 + 14 * i;  // GRPICONDIRENTRY
    WORD bits;
    std::memcpy(&bits, e + 6, 2);
    EXPECT_EQ(e[0], expected[i].width);
    EXPECT_EQ(e[1], expected[i].height);
    EXPECT_EQ(e[2], expected[i].colours);
    EXPECT_EQ(bits, expected[i].bits);
  }
  EXPECT_NE(::LoadIconA(Self(), MAKEINTRESOURCEA(1)), nullptr);
}

TEST(UninstallerResourcesTest, VersionBlock) {
  std::vector<char> block = OwnVersionBlock();
  ASSERT_FALSE(block.empty());
  ExpectJapaneseVersionTexts(block, {
      {"FileVersion", "1.00"},
      {"ProductVersion", "1.00"},
      {"InternalName", "uninstall"},
      {"OriginalFilename", "uninstall.exe"},
  });
}

TEST(UninstallerResourcesTest, ManifestAsksForElevationAndNamesNoSystem) {
  std::string xml = OwnManifest();
  ASSERT_FALSE(xml.empty());
  EXPECT_NE(xml.find("<requestedExecutionLevel level=\"requireAdministrator\""), std::string::npos);
  EXPECT_EQ(xml.find("supportedOS"), std::string::npos);
  // Wider than the check above: even a compatibility section without any system in it fails.
  EXPECT_EQ(xml.find("compatibility"), std::string::npos);
}

}  // namespace
