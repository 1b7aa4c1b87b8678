// Windows and dialogs of our class-library layer: message maps as static
// tables, a dispatch that keeps every exception inside our own frames,
// modal dialogs from templates, data exchange and painting.
#pragma once

#include <cstddef>
#include <type_traits>

#include "framework/cstring.h"
#include "framework/win32/win32.h"

class CCmdTarget;
using MessageHandler = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

// One row of a message map: a window message, or WM_COMMAND with a control
// (or command) id and a notification code.
struct MessageMapEntry {
  UINT message;
  UINT id;
  UINT code;
  MessageHandler handler;
};

struct MessageMap {
  const MessageMap* base;
  const MessageMapEntry* entries;
  std::size_t count;
};

namespace msgmap_detail {
template <typename>
struct Member;
template <class T, class R, class... A>
struct Member<R (T::*)(A...)> {
  using Class = T;
};

// Calls member M with what its signature takes from the message.
template <auto M>
LRESULT Call(CCmdTarget* target, WPARAM wParam, LPARAM lParam) {
  using T = typename Member<decltype(M)>::Class;
  T* self = static_cast<T*>(target);
  if constexpr (std::is_same_v<decltype(M), void (T::*)()>) {
    (self->*M)();
    return 0;
  } else if constexpr (std::is_same_v<decltype(M), void (T::*)(UINT, LPARAM)>) {
    (self->*M)(static_cast<UINT>(wParam), lParam);
    return 0;
  } else if constexpr (std::is_same_v<decltype(M), HCURSOR (T::*)()>) {
    return reinterpret_cast<LRESULT>((self->*M)());
  } else {
    static_assert(!sizeof(T), "handler signature not supported");
  }
}
}  // namespace msgmap_detail

template <auto M>
constexpr MessageMapEntry OnMessage(UINT message) {
  return {message, 0, 0, &msgmap_detail::Call<M>};
}
template <auto M>
constexpr MessageMapEntry OnCommand(UINT id, UINT code) {
  return {WM_COMMAND, id, code, &msgmap_detail::Call<M>};
}

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  virtual const MessageMap* GetMessageMap() const { return nullptr; }
  // The handler of this object's maps (most derived first), or null.
  MessageHandler FindHandler(UINT message, UINT id, UINT code) const;
};

class CWnd : public CCmdTarget {
 public:
  HWND m_hWnd = nullptr;

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // A modal message box owned by this window; caption null: the application name.
  int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK) const;
  HMENU GetSystemMenu(BOOL revert) const { return ::GetSystemMenu(m_hWnd, revert); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
  // Over the owner when there is a visible one, else over the work area.
  void CenterWindow();

 protected:
  // Leaves the message being handled to the system's default handling
  // once the handler returns.
  void Default() { m_bDefault = true; }

  // Runs this window's handler for the message; false: default handling.
  virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

 private:
  bool m_bDefault = false;
};

class CDataExchange {
 public:
  CDataExchange(CWnd* dlg, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlg) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
};

// Text of control nIDC to and from `value`.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override = default;

  const MessageMap* GetMessageMap() const override { return &messageMap; }
  static const MessageMap messageMap;

  // Creates the dialog from its template, owned by the parent or else by
  // the main window, and runs it until EndDialog.
  INT_PTR DoModal();
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange*) {}
  // Moves member values to the controls (FALSE) or back (TRUE). Reports a
  // failure itself and returns FALSE.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  void EndDialog(int result) { ::EndDialog(m_hWnd, result); }

  // The dialog object of a window run by this class, or null.
  static CDialog* FromHandle(HWND hwnd);

  UINT m_nIDHelp;  // the template id; help context 0x20000 + it

 protected:
  bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
};

// Painting between BeginPaint and EndPaint.
class CPaintDC {
 public:
  explicit CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }
  ~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;
  HDC m_hDC;
  PAINTSTRUCT m_ps;

 private:
  HWND m_hWnd;
};
