#pragma once
#include <cstdint>
#include <memory>
#include <set>

#include <juce_gui_basics/juce_gui_basics.h>

#include "DocumentArea.h"

namespace KV
{
    /// How many orders the document area holds at once.
    inline constexpr int maximum_open_orders = 20;

    /// The document area, the main window's content: one tab per open order editor, the editor's
    /// component name ("#" and the order id) on its tab. Everything that opens an order adds its editor
    /// here, through KV::DocumentArea. Message thread only.
    class MainComponent : public juce::MultiDocumentPanel, public DocumentArea
    {
    public:
        /// Tabs even for one document, at most maximum_open_orders of them; sets main_component and
        /// document_area.
        MainComponent();
        /// Clears main_component and document_area; the panel then closes every document, last first,
        /// without asking.
        ~MainComponent() override;

        /// The program closes its documents itself, so every close request is granted.
        bool tryToCloseDocument(juce::Component* component) override;
        void tryToCloseDocumentAsync(juce::Component* component, std::function<void(bool)> callback) override;

        // The document area as the windows that open orders see it.
        std::set<std::uint64_t> get_open_order_ids() const override;
        bool is_order_open(std::uint64_t order_id) const override;
        bool has_room_for_another() override;
        bool add_order_document(std::unique_ptr<juce::Component> editor, juce::Colour colour) override;
        bool show_order_document(std::uint64_t order_id) override;
        bool holds_document(const juce::Component& document) const override;
        void set_document_colour(const juce::Component& document, juce::Colour colour) override;
        void close_document(juce::Component& document) override;
        void show_document_at(int position) override;

        /// The names ("#" and id) of the open documents whose order tabs report unsaved changes, in tab
        /// order.
        juce::StringArray get_modified_document_names() const;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainComponent)
    };

    /// The document area while it exists, else null.
    extern MainComponent* main_component;

    /// The order id of a document name: the decimal digits after its first character, read up to the
    /// first other character; 0 when there are none.
    std::uint64_t order_id_from_document_name(const juce::String& name);

    /// Whether a document is an order editor one of whose tabs has unsaved changes. Components that are
    /// no order editor have none.
    bool has_unsaved_changes(juce::Component& document);
}
