#pragma once

#include "card/CardUnit.h"
#include "dialogs/PropertyFormBase.h"
#include "platform/Canvas.h"

#include <QPlainTextEdit>
#include <QToolButton>

#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class TColorButton;

// The text without the characters below code 33 (spaces and control characters) at
// either end.
std::string TrimSpaceAndControls(const std::string& text);

// A toggle button of a button group with a picture, as the GUI library's speed
// button: Tag carries the button's value, the hint shows as its tooltip.
class TSpeedButton : public QToolButton
{
    Q_OBJECT

public:
    using QToolButton::QToolButton;
    int Tag = 0;
    int GroupIndex = 0;
    QString Hint() const { return toolTip(); }
};

// A text box of several lines with its caption above it: Enter starts a new line,
// Ctrl+Enter asks for the dialog's OK, Tab moves on to the next control.
class TLabeledEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TLabeledEdit(QWidget* parent);
    // Places the edit and its caption, which sits just above it.
    void SetBounds(int left, int top, int width, int height);
    QLabel* EditLabel;

    // The same text again changes nothing, as in a one-line edit. The box keeps
    // its line breaks as LF.
    void setText(QString text)
    {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        if (text == toPlainText())
            return;
        setPlainText(text);
        moveCursor(QTextCursor::End);
    }
    QString text() const { return toPlainText(); }
    QString selectedText() const { return textCursor().selectedText(); }

signals:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The dialog that edits one label item: text, font and where the text sits in the
// label's box. The caller copies the values in, shows it modally and copies them
// out after OK; every user change raises OnItemChange for a live preview.
class TLabelPropertyForm : public TPropertyFormBase
{
    Q_OBJECT

public:
    explicit TLabelPropertyForm(QWidget* parent = nullptr);

    // Like a user edit: raises OnItemChange when the text differs.
    void SetItemText(const std::string& text);
    // The text without leading and trailing spaces and control characters.
    std::string GetItemText() const;
    void SetItemFont(const TFont& font);
    // The working font; callers copy from it.
    TFont& GetItemFont() { return WorkFont; }
    void SetItemAlignment(int value);
    int GetItemAlignment() const;
    void SetItemLayout(int value);
    int GetItemLayout() const;
    void SetItemTypesetting(const TLabelTypesetting& typesetting);
    TLabelTypesetting GetItemTypesetting() const;

    // Asks whether to go on editing before a label with an empty text is closed
    // by OK: true keeps the dialog open. Replaced by tests and by the main window.
    std::function<bool(QWidget* parent, const QString& caption, const QString& text)> AskYesNo;

    // The group of the position-grid buttons.
    static constexpr int kGridGroup = 10;
    // The 63 font sizes as shown and their values (twice the shown number).
    struct SizeEntry
    {
        QString text;
        int value;
    };
    static std::vector<SizeEntry> FontSizeEntries();
    // The installed font families in the system's order, each once: the list names
    // a family found at several foundries once per foundry, as "Family [Foundry]".
    static QStringList FontFamilies();

    TLabeledEdit* LabeledEdit_Text;
    QLabel* Label_AlignmentLayout1;
    QComboBox* ComboBox_FontName;
    QLabel* Label_FontColor1;
    QComboBox* ComboBox_FontSize;
    QLabel* Label_FontColor;
    TColorButton* ColorButton_FontColor;
    QListWidget* CheckListBox_FontStyle;
    QFrame* Bevel_Font;
    QFrame* Bevel_AlignmentLayout;
    QLabel* Label_AlignmentLayout;
    TSpeedButton* SpeedButton10;
    TSpeedButton* SpeedButton11;
    TSpeedButton* SpeedButton12;
    TSpeedButton* SpeedButton13;
    TSpeedButton* SpeedButton14;
    TSpeedButton* SpeedButton15;
    TSpeedButton* SpeedButton16;
    TSpeedButton* SpeedButton17;
    TSpeedButton* SpeedButton18;
    QCheckBox* CheckBox_Vertical;
    QCheckBox* CheckBox_Justify;
    QSpinBox* SpinBox_LineSpacing;
    QSpinBox* SpinBox_LetterSpacing;
    QPushButton* Button_Ok;
    QPushButton* Button_Cancel;

    TFont WorkFont;

public slots:
    void done(int result) override;

protected:
    void FormShow() override;

private:
    void FormCreate();
    void LabeledEdit_TextChange();
    void ComboBox_FontNameChange();
    void ComboBox_FontSizeChange();
    void ColorButton_FontColorColorChanged();
    void CheckListBox_FontStyleClickCheck();
    void SpeedButtonClick(TSpeedButton* sender);
    // False keeps the dialog open.
    bool FormCloseQuery(int result);

    // A check box or spin box whose every change raises OnItemChange.
    QCheckBox* AddCheckBox(const char* caption, const QRect& bounds);
    QSpinBox* AddSpinBox(const QRect& bounds, int low, int high, int step);

    std::vector<TSpeedButton*> GridButtons() const;
    int GridValue() const;
    void SetGridValue(int value);
    void ShowPosition(const TSpeedButton* button);
    void ShowFontName();

    QButtonGroup* gridGroup_;
};
