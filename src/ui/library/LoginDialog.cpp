/*
 * Takes user, password and server from the operator and tries them on the library of the running
 * mode. accept() runs the whole attempt and closes the dialog only when the login succeeds;
 * otherwise the dialog stays open with its entries for another try. m_loggingIn ties the methods
 * together: while it is set, accept(), reject() and closeEvent() all do nothing.
 */
#include "ui/library/LoginDialog.h"
#include "ui/widgets/DialogCloseButton.h"

#include "app/ConfigManager.h"
#include "library/DbManager.h"
#include "ui/widgets/Prompter.h"
#include "library/RunningModeLibrary.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginDialog::LoginDialog(QWidget *parent) : LoginDialog(RunningModeLibrary::none(), parent)
{
}

LoginDialog::LoginDialog(const RunningModeLibrary &libraries, QWidget *parent)
    : QDialog(parent), m_libraries(libraries)
{
    setWindowTitle(tr("登陆服务器"));
    userEdit = new QLineEdit(this);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    serverEdit = new QLineEdit(ConfigManager::getInstance()->getDefaultServer(), this);
    loginButton = new QPushButton(tr("登  陆"), this);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("用户名"), this), 0, 0);
    grid->addWidget(userEdit, 0, 1);
    grid->addWidget(new QLabel(tr("密  码"), this), 1, 0);
    grid->addWidget(passwordEdit, 1, 1);
    grid->addWidget(new QLabel(tr("服务器:"), this), 2, 0);
    grid->addWidget(serverEdit, 2, 1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(60);
    buttonRow->setContentsMargins(0, 20, 0, 0);
    buttonRow->addWidget(loginButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->addLayout(grid);
    layout->addStretch(40);
    layout->addLayout(buttonRow);

    connect(loginButton, &QPushButton::clicked, this, &LoginDialog::accept);
    addDialogCloseButton(this);
}

void LoginDialog::beforeShow()
{
}

// Events can arrive here while login() waits, so a second call returns at once instead of starting
// another attempt on the same library.
void LoginDialog::accept()
{
    if (m_loggingIn)
        return;
    serverEdit->setEnabled(false);
    loginButton->setEnabled(false);
    library = m_libraries.runningModeLibrary();
    bool ok = false;
    if (!library) {
        qDebug() << "login: no library to log in to";
    } else {
        // Only a successful login leaves the library in network mode; a refused
        // one returns it to where it was, so other callers never meet a
        // network library without a session.
        const int previousMode = library->mode();
        // The previous mode has to be read before this call, because restoreMode() needs it after
        // a refused login.
        library->open(2);
        m_loggingIn = true;
        ok = library->login(serverEdit->text(), userEdit->text(), passwordEdit->text());
        m_loggingIn = false;
        if (ok) {
            library->updateSpectraView();
        } else {
            // A library without a refusal text fails without a message box; the mode is restored
            // either way.
            const QString refusal = library->loginRefusal();
            if (!refusal.isEmpty())
                Prompter::instance()->information(this, tr("警告"), refusal, QMessageBox::Ok);
            library->restoreMode(previousMode);
        }
    }
    // Reached on success, on refusal and without a library, so the fields are usable again after
    // every attempt that ran.
    serverEdit->setEnabled(true);
    loginButton->setEnabled(true);
    if (ok)
        QDialog::accept();
}

void LoginDialog::reject()
{
    if (m_loggingIn)
        return;
    QDialog::reject();
}

// The window's close button arrives here. Ignoring the event keeps the dialog, and the fields
// login() was given, in place until the attempt has ended.
void LoginDialog::closeEvent(QCloseEvent *event)
{
    if (m_loggingIn) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
