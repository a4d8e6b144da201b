#pragma once

#include <functional>

class CardFileHandling;
class CardPage;
class QEvent;
class QWidget;

// Files dropped on the window: a card file opens on the card page (after the
// question about unsaved changes), a picture dropped on the card view becomes a
// picture item where it was dropped, as one undo step.
class CardFileDrop
{
public:
    CardFileDrop(QWidget& window, CardPage& page, CardFileHandling& files,
                 std::function<bool()> cardPageShown, std::function<void()> showCardPage);
    // True when the event was a drag or drop of such files on the window.
    bool Handle(QEvent* event) const;

private:
    QWidget& window_;
    CardPage& page_;
    CardFileHandling& files_;
    std::function<bool()> cardPageShown_;
    std::function<void()> showCardPage_;
};
