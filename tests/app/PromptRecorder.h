#pragma once

#include "app/Prompts.h"

#include <optional>
#include <vector>

namespace cardfile_test {

// Stands in for the user at the program's prompts: answers the file dialogs with
// a chosen file (or cancels) and records what was shown.
struct PromptRecorder
{
    std::optional<QString> choice;         // the file the user picks; nullopt cancels
    std::vector<TFileDialog> dialogsShown; // as they were when shown
    std::vector<Prompts::MessageRequest> messages;
    QStringList errors;

    Prompts::HookSet Hooks()
    {
        Prompts::HookSet hooks;
        hooks.fileDialog = [this](TFileDialog& dialog) {
            dialogsShown.push_back(dialog);
            if (!choice)
                return false;
            dialog.FileName = *choice;
            return true;
        };
        hooks.messageBox = [this](const Prompts::MessageRequest& request) {
            messages.push_back(request);
            return Prompts::Answer::Ok;
        };
        hooks.error = [this](const QString& text) { errors << text; };
        return hooks;
    }

    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const Prompts::MessageRequest& message : messages)
            texts << message.text;
        return texts;
    }

    void Forget()
    {
        dialogsShown.clear();
        messages.clear();
        errors.clear();
    }
};

} // namespace cardfile_test
