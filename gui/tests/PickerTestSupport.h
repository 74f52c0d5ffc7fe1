#pragma once
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace KV::test
{
    /// A menu as lines, one per item, sub-menu items after their sub-menu and prefixed with its name:
    /// "# header", "---", "text =id", "Sub/" and "Sub/text =id"; " [x]" marks a ticked item and
    /// " (off)" a disabled one.
    inline std::vector<std::string> describe(const juce::PopupMenu& menu, const std::string& prefix = {})
    {
        std::vector<std::string> lines;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
            {
                lines.push_back(prefix + "---");
                continue;
            }
            if (item.isSectionHeader)
            {
                lines.push_back(prefix + "# " + item.text.toStdString());
                continue;
            }
            std::string line = prefix + item.text.toStdString();
            line += item.subMenu != nullptr ? "/" : " =" + std::to_string(item.itemID);
            if (item.isTicked)
                line += " [x]";
            if (!item.isEnabled)
                line += " (off)";
            lines.push_back(line);
            if (item.subMenu != nullptr)
                for (auto& sub : describe(*item.subMenu, prefix + item.text.toStdString() + "/"))
                    lines.push_back(sub);
        }
        return lines;
    }

    /// The first item (searched through the sub-menus) with that text; fails the test when there is none.
    inline const juce::PopupMenu::Item* find_item(const juce::PopupMenu& menu, const std::string& text)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().text.toStdString() == text)
                return &it.getItem();
        ADD_FAILURE() << "no menu item " << text;
        return nullptr;
    }

    /// A picker whose menus are not shown: each opening is recorded, and the test answers it in the
    /// user's place, in any order, with answer(); 0 dismisses the menu.
    template <typename Picker>
    class Answering : public Picker
    {
    public:
        using Picker::Picker;

        int opened = 0;
        juce::PopupMenu last_menu;
        juce::PopupMenu::Options last_options;
        std::vector<std::function<void(int)>> pending;

        /// Answers the menu opened as number `opening` (0: the first), by default the latest.
        void answer(int item_id, int opening = -1)
        {
            ASSERT_FALSE(pending.empty()) << "no menu is open";
            const auto index = opening < 0 ? pending.size() - 1 : static_cast<std::size_t>(opening);
            ASSERT_LT(index, pending.size());
            auto chosen = pending[index];
            chosen(item_id);
        }

    protected:
        void open_menu(juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                       std::function<void(int)> chosen) override
        {
            ++opened;
            last_menu = menu;
            last_options = options;
            pending.push_back(std::move(chosen));
        }
    };

    struct ChangeCount : juce::Label::Listener
    {
        int changes = 0;
        void labelTextChanged(juce::Label*) override { ++changes; }
    };
}
