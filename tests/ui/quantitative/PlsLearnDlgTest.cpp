// The PLS model dialog's rows show their hints whole in every interface language, also at the
// dialog's least size.
#include "ui/quantitative/PlsLearnDlg.h"

#include "app/Translation.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTranslator>

namespace {
// The hints of the dialog's line edits that do not fit the room their edit gives text.
QStringList cutPlaceholders(QWidget &dialog)
{
    QStringList cut;
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
        if (edit->placeholderText().isEmpty() || !edit->isVisible())
            continue;
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        const QMargins margins = edit->textMargins();
        // The line edit keeps two pixels on each side of its text.
        const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width()
            - margins.left() - margins.right() - 4;
        const int needed = QFontMetrics(edit->font()).horizontalAdvance(edit->placeholderText());
        if (needed > room)
            cut << QString("\"%1\" needs %2, has %3").arg(edit->placeholderText()).arg(needed).arg(room);
    }
    return cut;
}
}

TEST(PlsLearnDialog, EveryRowsHintsAreWholeInEveryLanguage)
{
    for (int language : {1, 2, 3}) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        {
            PlsLearnDlg dialog;
            dialog.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(cutPlaceholders(dialog), QStringList()) << "language " << language << " as shown";
            // The rows' room comes from the dialog, not from scrolling sideways.
            for (QScrollArea *scroll : dialog.findChildren<QScrollArea *>())
                EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "language " << language;
            dialog.resize(dialog.minimumSizeHint().expandedTo(dialog.minimumSize()));
            QCoreApplication::processEvents();
            EXPECT_EQ(cutPlaceholders(dialog), QStringList()) << "language " << language << " at least size";
            for (QScrollArea *scroll : dialog.findChildren<QScrollArea *>())
                EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "language " << language << " at least size";
        }
        QCoreApplication::removeTranslator(&translator);
    }
}
