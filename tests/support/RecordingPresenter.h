#pragma once
// A message presenter for tests: installs itself for its lifetime, records every box instead of
// showing it and answers with a fixed button.
#include "data/MsgBox.h"

#include <QString>
#include <vector>

struct RecordedMessage {
    QString text;
    QString caption;
    int style;
};

class TRecordingPresenter : public IMessagePresenter {
public:
    explicit TRecordingPresenter(int answer = DialogResult::Ok) : m_answer(answer), m_installed(*this) {}
    TRecordingPresenter(const TRecordingPresenter &) = delete;
    TRecordingPresenter &operator=(const TRecordingPresenter &) = delete;

    int Show(const QString &text, const QString &caption, int style) override
    {
        m_messages.push_back({text, caption, style});
        return m_answer;
    }

    const std::vector<RecordedMessage> &Messages() const { return m_messages; }
    void SetAnswer(int answer) { m_answer = answer; }

private:
    int m_answer;
    std::vector<RecordedMessage> m_messages;
    TMessagePresenterScope m_installed;  // last: put back before the records go
};
