/*
 * Lets the user switch the card between its front and back and shows which one is being edited.
 * Buttons and menu actions both only call the document's SetSide; the button states and the status
 * bar label are then set from its sideChanged signal, so they agree whichever control made the
 * switch. Each display is also filled once at setup, before a signal has come. The actions and the
 * label follow the current tab as well.
 */
#include "app/CardSideBar.h"

#include "app/Application.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

QString SideName(CardSide side)
{
    return side == CardSide::Back ? QStringLiteral("裏面") : QStringLiteral("表面");
}

TCardSideBar::TCardSideBar(CardDocument& document, QWidget* parent)
    : QWidget(parent), document_(document)
{
    setObjectName(QStringLiteral("CardSideBar"));
    const auto makeButton = [this](const QString& text, const QString& tip, const char* name) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setText(text);
        button->setToolTip(tip);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumWidth(40);
        return button;
    };
    Button_Front = makeButton(QStringLiteral("表"), QStringLiteral("表面を編集 (Ctrl+PageUp)"),
                              "Button_Front");
    Button_Back = makeButton(QStringLiteral("裏"), QStringLiteral("裏面を編集 (Ctrl+PageDown)"),
                             "Button_Back");
    // The group is exclusive by default: checking one button unchecks the other, and a click on
    // the checked one leaves it checked.
    auto* group = new QButtonGroup(this);
    group->addButton(Button_Front);
    group->addButton(Button_Back);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 0);
    layout->setSpacing(0);
    layout->addWidget(Button_Front);
    layout->addWidget(Button_Back);
    layout->addStretch(1);

    // clicked comes from a user's click, not from setChecked, so follow() can set the buttons
    // without calling SetSide again.
    connect(Button_Front, &QToolButton::clicked, this,
            ReportingErrors([this] { document_.SetSide(CardSide::Front); }));
    connect(Button_Back, &QToolButton::clicked, this,
            ReportingErrors([this] { document_.SetSide(CardSide::Back); }));
    connect(&document_, &CardDocument::sideChanged, this, [this] { follow(); });
    follow();
}

void TCardSideBar::follow()
{
    const bool back = document_.Side() == CardSide::Back;
    Button_Front->setChecked(!back);
    Button_Back->setChecked(back);
}

void BindCardSides(CardDocument& document, const CardSideCommands& commands)
{
    QObject::connect(commands.front, &QAction::triggered, &document,
                     ReportingErrors([&document] { document.SetSide(CardSide::Front); }));
    QObject::connect(commands.back, &QAction::triggered, &document,
                     ReportingErrors([&document] { document.SetSide(CardSide::Back); }));

    auto* status = new QLabel(commands.statusBar);
    status->setObjectName(QStringLiteral("Label_Side"));
    commands.statusBar->addPermanentWidget(status);
    const auto followSide = [status, &document] {
        status->setText(QStringLiteral("編集中: %1").arg(SideName(document.Side())));
    };
    // The label is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards. The text is kept current even while the label is hidden.
    QObject::connect(&document, &CardDocument::sideChanged, status, followSide);
    followSide();

    // Elsewhere the keys are left to the page's controls.
    const auto followPage = [commands, status] {
        const bool cardPage = commands.pages->currentWidget() == commands.cardPage;
        commands.front->setEnabled(cardPage);
        commands.back->setEnabled(cardPage);
        status->setVisible(cardPage);
    };
    // The lambda holds its own copy of commands, since it runs long after the caller's struct may
    // be gone.
    QObject::connect(commands.pages, &QTabWidget::currentChanged, status, followPage);
    followPage();
}
