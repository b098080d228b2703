#include "ui/app/AboutDialog.h"
#include "ui/widgets/DialogCloseButton.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <QVBoxLayout>

static void initAboutResources()
{
    // Q_INIT_RESOURCE has to be used outside any namespace, hence this free function. Without it,
    // images linked in from a static library may not be registered.
    Q_INIT_RESOURCE(app_images);
}

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    initUi();
    setWindowTitle(tr("关于我们"));
    resize(450, 30);
    setFixedSize(480, 280);
    addDialogCloseButton(this);
}

QString AboutDialog::buildDateText(const char *compilerDate)
{
    // A null pointer counts as empty text, which has no three parts and comes back empty.
    const QString text = QString::fromLatin1(compilerDate ? compilerDate : "").simplified();
    const QStringList parts = text.split(' ');
    if (parts.size() != 3)
        return text;
    bool dayOk = false;
    const int day = parts[1].toInt(&dayOk);
    if (!dayOk)
        return text;
    return QString("%1 %2 %3").arg(parts[0]).arg(day).arg(parts[2]);
}

QString AboutDialog::buildDate()
{
    // The compiler takes the date from SOURCE_DATE_EPOCH when that is set,
    // which keeps reproducible builds reproducible.
    return buildDateText(__DATE__);
}

QString AboutDialog::versionText()
{
    return QString("V8.2.0.4 - %1").arg(buildDate());
}

void AboutDialog::initUi()
{
    initAboutResources();
    auto *box = new QVBoxLayout(this);
    auto *logo = new QLabel(this);
    logo->setObjectName("logoLabel");
    logo->setPixmap(QPixmap(":/kelvora/image/about_logo.png"));
    box->addWidget(logo);
    box->addStretch();

    auto *group = new QGroupBox(this);
    auto *form = new QFormLayout(group);
    auto *version = new QLabel(versionText(), group);
    version->setObjectName("versionLabel");
    form->addRow(tr("Version: "), version);
    // Fields count from 0, so "Jan 5 2026" gives "2026".
    const QString year = buildDate().section(' ', 2, 2);
    auto *notice = new QLabel(tr("Copyright © %1 TarvexPLUS. All rights reserved.").arg(year), group);
    notice->setObjectName("noticeLabel");
    // A translated notice is longer than the fixed window is wide: it takes a second line.
    notice->setWordWrap(true);
    form->addRow(tr("Copyright: "), notice);
    box->addWidget(group);

    // Closing deletes the object, so the dialog must be created with new, never on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
}
