#include "PageScrollArea.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

PageScrollArea::PageScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The page looks as before: no frame, no background of its own.
    viewport()->setAutoFillBackground(false);
}

int PageScrollArea::verticalBarWidth() const
{
    return verticalScrollBar()->sizeHint().width();
}

QSize PageScrollArea::minimumSizeHint() const
{
    const QSize least = QScrollArea::minimumSizeHint();
    const QWidget *contents = widget();
    if (!contents)
        return least;
    // The contents' own least width (an explicit one wins over its layout's) and room for the bar.
    const int contentsWidth =
        contents->minimumWidth() > 0 ? contents->minimumWidth() : contents->minimumSizeHint().width();
    return QSize(qMax(least.width(), contentsWidth + verticalBarWidth() + 2 * frameWidth()), least.height());
}

QSize PageScrollArea::sizeHint() const
{
    const QSize base = QScrollArea::sizeHint();
    const QWidget *contents = widget();
    if (!contents)
        return base;
    const QSize wanted = contents->sizeHint().expandedTo(contents->minimumSizeHint());
    return QSize(wanted.width() + verticalBarWidth() + 2 * frameWidth(), base.height());
}

bool PageScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void scrollPageContents(QWidget *page)
{
    if (!page)
        return;
    QLayout *layout = page->layout();
    if (!layout) {
        if (auto *tabs = qobject_cast<QTabWidget *>(page)) {
            for (int i = 0; i < tabs->count(); ++i)
                scrollPageContents(tabs->widget(i));
        }
        return;
    }
    if (layout->count() == 1 && qobject_cast<PageScrollArea *>(layout->itemAt(0)->widget()))
        return;
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("pageContents"));
    // Setting the layout on the new widget takes it from the page and moves the widgets it holds.
    contents->setLayout(layout);
    auto *area = new PageScrollArea(page);
    area->setObjectName(QStringLiteral("pageScrollArea"));
    area->setWidget(contents);
    contents->setAutoFillBackground(false);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(area);
}
