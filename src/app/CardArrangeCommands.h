#pragma once

#include <functional>

class CardDocument;
class CardPage;
class QObject;
struct WindowActions;

// Binds the commands that arrange the card's items and set up the card view:
// select all, typed position and size, the 配置 entries and the 表示 menu's view
// commands. Each runs while cardPageShown says so; the page does the work. The
// grid and snapping choices are remembered in the settings.
void BindArrangeCommands(const WindowActions& actions, CardDocument& document, CardPage& page,
                         std::function<bool()> cardPageShown, QObject* context);
