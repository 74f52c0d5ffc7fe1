#include "KVConfigWindow.h"

#include "KVConfig.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVPictures.h"
#include "KVTextField.h"
#include "WindowPlace.h"

namespace KV
{
    namespace
    {
        // A check box over a setting's text: ticked when the text reads as a non-zero number (as
        // Config::get_bool reads it); a toggle stores "1" or "0". An untouched box changes nothing.
        class BooleanTextSource : public juce::Value::ValueSource, private juce::Value::Listener
        {
        public:
            BooleanTextSource(Config& config, const juce::String& key, const juce::Value& text)
                : config(config), key(key), text(text)
            {
                this->text.addListener(this);
            }
            ~BooleanTextSource() override { text.removeListener(this); }

            juce::var getValue() const override
            {
                if (const auto read = Config::read_number(key, text.toString()))
                    return read.value != 0;
                return config.builtin_text(key) == "1";
            }
            void setValue(const juce::var& value) override
            {
                const juce::String stored = static_cast<bool>(value) ? "1" : "0";
                if (stored != text.toString())
                    text = stored;
            }

        private:
            void valueChanged(juce::Value&) override { sendChangeMessage(true); }
            Config& config;
            juce::String key;
            juce::Value text;
        };

        // A slider over a setting's text: shows the stored number (the built-in one when the text is no
        // number of the setting's kind) and stores whole numbers as decimal text, so that the slider's
        // own doubles never reach the file.
        class IntegerTextSource : public juce::Value::ValueSource, private juce::Value::Listener
        {
        public:
            IntegerTextSource(Config& config, const juce::String& key, const juce::Value& text)
                : config(config), key(key), text(text)
            {
                this->text.addListener(this);
            }
            ~IntegerTextSource() override { text.removeListener(this); }

            juce::var getValue() const override
            {
                auto read = Config::read_number(key, text.toString());
                if (!read)
                    read = Config::read_number(key, config.builtin_text(key));
                return static_cast<int>(read.value);
            }
            void setValue(const juce::var& value) override
            {
                const juce::String stored(juce::roundToInt(static_cast<double>(value)));
                if (stored != text.toString())
                    text = stored;
            }

        private:
            void valueChanged(juce::Value&) override { sendChangeMessage(true); }
            Config& config;
            juce::String key;
            juce::Value text;
        };

        // A single-line field whose text is masked; used for the password and the API token. The
        // editor's text is bound to the setting's value, so every keystroke reaches it at once.
        class SecretTextProperty : public juce::PropertyComponent
        {
        public:
            SecretTextProperty(const juce::Value& text, const juce::String& name, int max_characters)
                : juce::PropertyComponent(name), editor(name, static_cast<juce::juce_wchar>(0x2022))
            {
                editor.setInputRestrictions(max_characters);
                editor.getTextValue().referTo(text);
                addAndMakeVisible(editor);
            }

            void refresh() override {}

        private:
            TextField editor;
        };

        // A slider property whose slider its builder can reach.
        class SliderProperty : public juce::SliderPropertyComponent
        {
        public:
            using juce::SliderPropertyComponent::SliderPropertyComponent;
            juce::Slider& get_slider() { return slider; }
        };

        template <typename Property>
        Property* with_tooltip(Property* property, const char* tooltip)
        {
            property->setTooltip(tooltip);
            return property;
        }
    }

    // A text field of a whole-number setting: its text is read by the setting's reader on every
    // change, and a text it refuses turns the field red, with the refusal as its tooltip and at the
    // window's foot. The text stays as typed; the window does not store it (see closeButtonPressed).
    class ConfigWindow::NumberField : public juce::TextPropertyComponent, private juce::Value::Listener
    {
    public:
        NumberField(ConfigWindow& window, const juce::Value& value, const std::string& key, const juce::String& label,
                    int max_characters, const juce::String& tooltip)
            : juce::TextPropertyComponent(value, label, max_characters, false),
              window(window),
              key(key),
              text(value),
              tooltip(tooltip)
        {
            text.addListener(this);
            show_state();
        }
        ~NumberField() override { text.removeListener(this); }

        const std::string key;

        /// Empty while the text is a number of the setting's kind; else why not, naming the field.
        juce::String refusal() const
        {
            const auto read = Config::read_number(key, text.toString(), getName());
            return read ? juce::String() : juce::String(read.refusal);
        }
        /// Whether the text differs from the stored one.
        bool changed() const { return text.toString() != window.config.get_string(key, {}); }
        /// Opens the field's editor, with the keyboard in it.
        void edit()
        {
            for (auto* child : getChildren())
                if (auto* label = dynamic_cast<juce::Label*>(child))
                    label->showEditor();
        }

        // What the user typed is judged as the editor closes; a value set otherwise, once the
        // value says it changed.
        void textWasEdited() override
        {
            juce::TextPropertyComponent::textWasEdited();
            valueChanged(text);
        }

    private:
        void valueChanged(juce::Value&) override
        {
            show_state();
            window.refusals_changed();
        }
        void show_state()
        {
            const auto refused = refusal();
            if (refused.isEmpty())
            {
                removeColour(backgroundColourId);
                setTooltip(tooltip);
            }
            else
            {
                setColour(backgroundColourId, juce::Colour(0xffffc8c8));
                setTooltip(refused);
            }
        }

        ConfigWindow& window;
        juce::Value text;
        juce::String tooltip;
    };

    // The property panel with the refusals below it, shown only while there are any.
    class ConfigWindow::Content : public juce::Component
    {
    public:
        Content(juce::PropertyPanel& panel, juce::Label& foot) : panel(panel), foot(foot)
        {
            addAndMakeVisible(panel);
            addChildComponent(foot);
        }

        void resized() override
        {
            auto area = getLocalBounds();
            const int lines = juce::StringArray::fromLines(foot.getText()).size();
            foot.setVisible(foot.getText().isNotEmpty());
            if (foot.isVisible())
                foot.setBounds(area.removeFromBottom(lines * 16 + 8));
            panel.setBounds(area);
        }

    private:
        juce::PropertyPanel& panel;
        juce::Label& foot;
    };

    // The title strip of a section, reached by the keyboard: Tab stops on it, Return or Space opens or
    // closes the section (as a click on the title does), and a ring shows it has the keyboard. It lies
    // over the framework's title and lets the mouse through.
    class ConfigWindow::SectionTitle : public juce::Component, private juce::ComponentListener
    {
    public:
        SectionTitle(juce::PropertyPanel& panel, int index, juce::Component& section)
            : panel(panel), index(index), section(section)
        {
            setName(section.getName());
            setTitle(section.getName());
            setWantsKeyboardFocus(true);
            setInterceptsMouseClicks(false, false);
            section.addAndMakeVisible(this);
            section.addComponentListener(this);
            place();
        }
        ~SectionTitle() override
        {
            section.removeComponentListener(this);
            section.removeChildComponent(this);
        }

        bool keyPressed(const juce::KeyPress& key) override
        {
            if (key != juce::KeyPress::returnKey && key != juce::KeyPress::spaceKey)
                return false;
            panel.setSectionOpen(index, !panel.isSectionOpen(index));
            return true;
        }
        void paint(juce::Graphics& g) override
        {
            if (!hasKeyboardFocus(false))
                return;
            g.setColour(findColour(juce::TextEditor::focusedOutlineColourId));
            g.drawRect(getLocalBounds(), 2);
        }
        void focusGained(FocusChangeType) override { repaint(); }
        void focusLost(FocusChangeType) override { repaint(); }

    private:
        void componentMovedOrResized(juce::Component&, bool, bool) override { place(); }
        void place()
        {
            setBounds(0, 0, section.getWidth(), getLookAndFeel().getPropertyPanelSectionHeaderHeight(section.getName()));
        }

        juce::PropertyPanel& panel;
        const int index;
        juce::Component& section;
    };

    ConfigWindow::ConfigWindow(Config& config)
        : juce::DocumentWindow(get_title_and_version(), get_logo_corner_colour(), juce::DocumentWindow::closeButton,
                               true),
          config(config)
    {
        for (const auto& name : Config::known_keys())
            values[name] = juce::Value(juce::var(config.get_string(name, {})));

        add_sections();
        // The framework shows the fields of a closed section (out of its height, yet reached by Tab):
        // only those of open sections show. Each title takes the keyboard.
        auto* sections = panel.getViewport().getViewedComponent();
        for (int i = 0; i < panel.getSectionNames().size(); ++i)
        {
            if (!panel.isSectionOpen(i))
            {
                panel.setSectionOpen(i, true);
                panel.setSectionOpen(i, false);
            }
            for (auto* section : sections->getChildren())
                if (section->getName() == panel.getSectionNames()[i])
                    section_titles.push_back(std::make_unique<SectionTitle>(panel, i, *section));
        }
        refusal_text.setColour(juce::Label::textColourId, juce::Colour(0xffb00000));
        refusal_text.setJustificationType(juce::Justification::topLeft);
        content = std::make_unique<Content>(panel, refusal_text);
        refusals_changed();
        setContentNonOwned(content.get(), false);

        if (!restoreWindowStateFromString(config.get_string("ConfigWnd", {})))
        {
            // Without any display (a headless run) there is no screen to centre on.
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
                centreWithSize(600, 350);
            else
                setSize(600, 350);
        }
        setUsingNativeTitleBar(true);
        setOpaque(true);
        setResizable(true, true);
        keep_on_screen(*this, config.get_string("ConfigWnd", {}));
        setVisible(true);

        const auto logo = get_logo_image();
        setIcon(logo);
        if (auto* peer = getPeer())
            peer->setIcon(logo);
    }

    ConfigWindow::~ConfigWindow() { clearContentComponent(); }

    void ConfigWindow::closeButtonPressed()
    {
        // A field whose typed text is refused is never stored: the window stays, says why and goes
        // back to the field. A refused text the user did not type (it came from the file) stays red
        // and is left as it is stored.
        if (auto* refused = first_refused_change())
        {
            show_message_box(BoxIcon::warning, get_title_and_version(),
                             refused->refusal() + "\n\nThe settings are stored when every field is corrected.", this);
            refused->edit();
            return;
        }
        closed_by_user = true;
        setVisible(false);
    }

    bool ConfigWindow::keyPressed(const juce::KeyPress& key)
    {
        // Escape that no field's editor took (the first one ends the typing in a field) closes the
        // window, as its close button does.
        if (key == juce::KeyPress::escapeKey)
        {
            closeButtonPressed();
            return true;
        }
        const auto modifiers = key.getModifiers();
        if (key.getKeyCode() != juce::KeyPress::tabKey || modifiers.isCtrlDown() || modifiers.isAltDown())
            return juce::DocumentWindow::keyPressed(key);
        auto* focused = getCurrentlyFocusedComponent();
        if (focused != nullptr && focused != this && focused != content.get())
            return juce::DocumentWindow::keyPressed(key);
        const auto reachable = juce::KeyboardFocusTraverser().getAllComponents(&panel.getViewport());
        if (reachable.empty())
            return false;
        (modifiers.isShiftDown() ? reachable.back() : reachable.front())->grabKeyboardFocus();
        return true;
    }

    ConfigWindow::NumberField* ConfigWindow::first_refused_change() const
    {
        for (auto* field : number_fields)
            if (field->changed() && field->refusal().isNotEmpty())
                return field;
        return nullptr;
    }

    juce::StringArray ConfigWindow::get_refusals() const
    {
        juce::StringArray all;
        for (auto* field : number_fields)
            if (const auto refused = field->refusal(); refused.isNotEmpty())
                all.add(refused);
        for (const auto& [key, refused] : slider_refusals)
            all.add(refused);
        return all;
    }

    void ConfigWindow::refusals_changed()
    {
        refusal_text.setText(get_refusals().joinIntoString("\n"), juce::dontSendNotification);
        if (content != nullptr)
            content->resized();
    }

    juce::Value ConfigWindow::get_value(const std::string& name) const
    {
        const auto found = values.find(name);
        return found != values.end() ? found->second : juce::Value();
    }

    void ConfigWindow::add_sections()
    {
        auto text = [this](const char* name, const char* label, int max_characters, const char* tooltip)
            -> juce::PropertyComponent*
        {
            if (Config::is_secret_key(name))
                return with_tooltip(new SecretTextProperty(values[name], label, max_characters), tooltip);
            if (Config::find_number_setting(name) != nullptr)
            {
                auto* field = new NumberField(*this, values[name], name, label, max_characters, tooltip);
                number_fields.push_back(field);
                return field;
            }
            return with_tooltip(new juce::TextPropertyComponent(values[name], label, max_characters, false), tooltip);
        };
        auto check = [this](const char* name, const char* label, const char* button_text, const char* tooltip)
            -> juce::PropertyComponent*
        {
            const juce::Value ticked(new BooleanTextSource(config, name, values[name]));
            return with_tooltip(new juce::BooleanPropertyComponent(ticked, label, button_text), tooltip);
        };
        auto slider = [this](const char* name, const char* label, double low, double high, const char* tooltip)
            -> juce::PropertyComponent*
        {
            const juce::Value number(new IntegerTextSource(config, name, values[name]));
            auto* property = new SliderProperty(number, label, low, high, 1.0);
            // A typed text is read by the setting's reader: a refused one leaves the value as it was
            // (the slider shows it again) and is said at the window's foot until a text is taken.
            auto& slider = property->get_slider();
            slider.valueFromTextFunction = [this, &slider, key = std::string(name), label = juce::String(label)](
                                               const juce::String& typed)
            {
                const auto read = Config::read_number(key, typed, label);
                if (read)
                    slider_refusals.erase(key);
                else
                    slider_refusals[key] = read.refusal;
                refusals_changed();
                return read ? static_cast<double>(read.value) : slider.getValue();
            };
            return with_tooltip(property, tooltip);
        };
        auto choice = [this](const char* name, const char* label, std::initializer_list<std::pair<const char*, const char*>> entries,
                             const char* tooltip) -> juce::PropertyComponent*
        {
            juce::StringArray shown;
            juce::Array<juce::var> stored;
            for (const auto& [text, value] : entries)
            {
                shown.add(juce::CharPointer_UTF8(text));
                stored.add(juce::String(value));
            }
            return with_tooltip(new juce::ChoicePropertyComponent(values[name], label, shown, stored), tooltip);
        };

        panel.addSection(
            "Database Server",
            {text(key::DatabaseIpAddress, "Hostname or IP address", 20, "Name or IP address of the Kelvane database server."),
             text(key::DatabaseTcpPort, "TCP port", 5, "TCP port of the Kelvane database server."),
             text(key::DatabaseUsername, "Username", 20, "Username to access the Kelvane database server."),
             text(key::DatabasePassword, "Password", 20, "Password to access the Kelvane database server."),
             text(key::DatabaseTimeout, "Timeout (in seconds)", 3, "Maximum length of time to wait for the database to reply."),
             text(key::DatabaseCaFile, "CA certificate file", 255,
                  "Certificate file (PEM) of the authority that signed the database server's certificate. When set, "
                  "the server must prove its name with it before the password is sent.")},
            false);

        panel.addSection(
            "Settings",
            {text(key::MetricLimit, "Imperial/metric limit", 3,
                  "Numerical limit past which measurement values without an explicit unit will be considered as metric."),
             choice(key::CutlistRounding, "Cut list rounding",
                    {{"imperial: 1/32\" (approximately 0.8 mm)", "1"},
                     {"imperial: 0.01\" (approximately 0.3 mm or 1/100\")", "2"},
                     {"metric: 0.01 mm (exactly 1/2540\")", "3"},
                     {"metric: 0.1 mm (approximately 1/256\")", "4"},
                     {"metric: 0.5 mm (approximately 1/51\")", "5"},
                     {"metric: 1.0 mm (approximately 1/26\")", "6"}},
                    "The type of rounding to apply to cut list values."),
             choice(key::CutlistCombined, "Frame cut list",
                    {{"show all parts", "none"}, {"combine mid-stiles and mid-rails", "mid"}, {"combine all parts", "all"}},
                    "Whether or not to combine parts in the frame cutlist."),
             choice(key::PrintMethod, "Print method",
                    // "print" and any other stored method render the page to PDF and send it to the
                    // printer queue; "open" hands it to the desktop's program for web pages.
                    {{"print on the printer queue (CUPS)", "print"},
                     {"open with the desktop's program for web pages", "open"},
                     {"print on the printer queue (CUPS), as stored by older versions", "mshtml"}},
                    "Method to use when attempting to print."),
             text(key::Printer, "Printer", 40, "Name of the printer queue to print on; empty for the default printer."),
             text(key::PrintRenderCommand, "Page renderer", 99,
                  "Program and arguments that turn a page into a PDF file, as a JSON array: {html} is the page, {pdf} "
                  "the file to write; empty for weasyprint."),
             text(key::PrintSpoolCommand, "Print command", 99,
                  "Program and arguments that print a PDF file, as a JSON array: {pdf} is the file, {printer} names "
                  "the printer; empty for lp."),
             check(key::JavascriptPrint, "Print using javascript", "immediately print using javascript",
                   "Insert javascript into HTML file to force printing."),
             check(key::JavascriptClose, "Close window using javascript", "close window after printing with javascript",
                   "Insert javascript into HTML file to close the browser window."),
             text(key::ChatHistoryInDays, "Chat history (in days)", 3,
                  "The length of time a message remains visible in the chat window."),
             text(key::OrderHistoryInDays, "Order history (in days)", 3,
                  "The length of time a message remains visible in the order history window."),
             check(key::InvoiceOnSave, "Generate invoice on save", "generate a new invoice when order is saved",
                   "Automatically generate a new invoice every time an order is saved."),
             text(key::ChopsawDirectory, "Chopsaw output directory", 99, "Location where the chopsaw .csv files are stored.")},
            false);

        panel.addSection(
            "Greeting",
            {check(key::ShowGreetingMessage, "Show greeting message", "show status message on startup",
                   "Show a short greeting message when Kelvane is first started."),
             check(key::ShowGreetingJoke, "Include a bit of humour", "include a joke in the greeting message",
                   "Include a dose of daily humour in the greeting message.")},
            false);

        panel.addSection("Highrise",
                         {text(key::HighriseApiToken, "API token", 35, "Highrise -> Settings -> My Info -> API token.")},
                         false);

        panel.addSection(
            "List Window",
            {check(key::ListAllSearchTermsMustMatch, "All search terms", "order must match all search terms",
                   "Must all search terms match for an order to be shown."),
             check(key::ListOnlyRecentOrders, "Only show 'recent' orders", "only show recent orders",
                   "Determines if all orders or only recent orders are shown."),
             check(key::ListUpdateWhileLoading, "Update orders while loading", "live update while loading",
                   "Determines if the table showing the orders is updated 'live' while the orders are loaded from the database."),
             slider(key::ListAgeOfRecentOrders, "Recent orders (age in days)", 2, 60,
                    "Length of time since an order was modified before it is no longer considered 'recent'."),
             slider(key::ListLimitLoad, "Percentage of orders to load", 1, 100,
                    "How much of the order database to load into memory, starting with the newest orders.")},
            false);

        panel.addSection(
            "Identify Problem Orders",
            {check(key::FindStalledOrders, "Stalled orders", "order status has not changed",
                   "Orders that are on the factory floor but haven't been updated."),
             check(key::FindReleasedWithoutDate, "Undated orders", "order was released without a date",
                   "Orders that are on the factory floor but do not have a set release date."),
             check(key::FindShippedYetModified, "Shipped + modified", "order already shipped but recently changed",
                   "Orders that previously shipped but were recently modified."),
             check(key::FindOldYetModified, "Old + modified", "order is old but recently changed",
                   "Orders that were created long ago but were recently modified."),
             check(key::FindReleasedWithoutInvoice, "Missing invoice or id", "order was released without an invoice or id",
                   "Orders that are on the factory floor but do not have an invoice or invoice id.")},
            false);
    }

    bool ConfigWindow::store_changes()
    {
        bool changed = false;
        for (const auto& [name, value] : values)
        {
            const juce::String before = config.get_string(name, {});
            const juce::String after = value.toString();
            if (before == after)
                continue;
            // A refused text is never stored (the window refuses to close while one is typed).
            if (Config::find_number_setting(name) != nullptr && !Config::read_number(name, after))
                continue;
            if (Config::is_secret_key(name))
                KV_LOG_INFO << "configuration changed: " << name << " (value not logged)";
            else
                KV_LOG_INFO << "configuration changed: " << name << ": " << before << " -> " << after;
            config.set_string(name, after);
            changed = true;
        }
        return changed;
    }
}
