#pragma once
// The message box through which the handlers speak to the operator. The box itself is drawn by a
// replaceable presenter: the window installs a modal one, tests install one that records.
#include <QString>

namespace MessageStyle {
constexpr int Ok = 0;
constexpr int YesNo = 4;
constexpr int IconError = 16;
constexpr int IconQuestion = 32;
constexpr int IconWarning = 48;
constexpr int IconInformation = 64;
}

namespace DialogResult {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
}

class IMessagePresenter {
public:
    virtual ~IMessagePresenter() = default;
    // Shows the box and returns the button pressed (a DialogResult value).
    virtual int Show(const QString &text, const QString &caption, int style) = 0;
};

// Installs a presenter, which the caller keeps alive while it is installed, and returns the one it
// replaces. nullptr puts back the default presenter, which writes "caption: text" to standard
// error and answers Ok.
IMessagePresenter *SetMessagePresenter(IMessagePresenter *presenter);
IMessagePresenter &MessagePresenter();

// Installs a presenter for the guard's lifetime and puts back the one it replaced on every way out.
class TMessagePresenterScope {
public:
    explicit TMessagePresenterScope(IMessagePresenter &presenter) : m_previous(SetMessagePresenter(&presenter)) {}
    ~TMessagePresenterScope() { SetMessagePresenter(m_previous); }
    TMessagePresenterScope(const TMessagePresenterScope &) = delete;
    TMessagePresenterScope &operator=(const TMessagePresenterScope &) = delete;

private:
    IMessagePresenter *m_previous;
};

// Shows text under the caption "系统提示". flags 0 gives the information icon, flags 4 Yes and No
// with the question icon; any other flags are passed on as the style.
int MsgBox(const QString &text, int flags);
