#pragma once
#include <QApplication>
#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <memory>

// The program's icon in the sizes it is drawn at (16 to 256 pixels).
QIcon ProgramIcon();

// The application object: forms the title from the program's file name and shows every
// exception that leaves the handling of an event instead of letting it end the program.
class TApplication : public QApplication {
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Runs the message loop; when it ends the terminated flag is set, which ends the log writer.
    int Run();

private:
    // On Windows: the settings-change message (app/SettingChangeFilter.h).
    std::unique_ptr<QAbstractNativeEventFilter> m_settingChanges;
};
