#pragma once

#include <QDialog>

class DbManager;
class QLineEdit;
class RunningModeLibrary;
class QPushButton;

// Logs the operator in to the network library: user, password and server,
// then the library of the running mode (as the window tells it) is switched to
// network mode and logs in through its facade. The password lives only in its field: it is never
// stored, logged or written to the settings.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    // libraries must outlive the dialog; without them there is no library to log in to.
    explicit LoginDialog(const RunningModeLibrary &libraries, QWidget *parent = nullptr);
    explicit LoginDialog(QWidget *parent = nullptr);

    // Called before each showing; it has nothing to prepare.
    void beforeShow();

private:
    friend struct LoginDialogProbe;
    QLineEdit *userEdit = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QLineEdit *serverEdit = nullptr;
    QPushButton *loginButton = nullptr;

public:
    // The library the last attempt used.
    DbManager *library = nullptr;

    // True while the login request waits.
    bool isLoggingIn() const { return m_loggingIn; }

public Q_SLOTS:
    void accept() override;
    // Ignored while the login request waits, so the result is always the login's.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const RunningModeLibrary &m_libraries;
    bool m_loggingIn = false;
};
