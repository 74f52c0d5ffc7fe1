#include "KVConfigWindow.h"

#include "KVConfig.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVPictures.h"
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
            explicit BooleanTextSource(const juce::Value& text) : text(text) { this->text.addListener(this); }
            ~BooleanTextSource() override { text.removeListener(this); }

            juce::var getValue() const override { return text.toString().getIntValue() != 0; }
            void setValue(const juce::var& value) override
            {
                const juce::String stored = static_cast<bool>(value) ? "1" : "0";
                if (stored != text.toString())
                    text = stored;
            }

        private:
            void valueChanged(juce::Value&) override { sendChangeMessage(true); }
            juce::Value text;
        };

        // A slider over a setting's text: reads the leading whole number and stores whole numbers as
        // decimal text, so that the slider's own doubles never reach the file.
        class IntegerTextSource : public juce::Value::ValueSource, private juce::Value::Listener
        {
        public:
            explicit IntegerTextSource(const juce::Value& text) : text(text) { this->text.addListener(this); }
            ~IntegerTextSource() override { text.removeListener(this); }

            juce::var getValue() const override { return text.toString().getIntValue(); }
            void setValue(const juce::var& value) override
            {
                const juce::String stored(juce::roundToInt(static_cast<double>(value)));
                if (stored != text.toString())
                    text = stored;
            }

        private:
            void valueChanged(juce::Value&) override { sendChangeMessage(true); }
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
            juce::TextEditor editor;
        };

        template <typename Property>
        Property* with_tooltip(Property* property, const char* tooltip)
        {
            property->setTooltip(tooltip);
            return property;
        }
    }

    ConfigWindow::ConfigWindow(Config& config)
        : juce::DocumentWindow(get_title_and_version(), get_logo_corner_colour(), juce::DocumentWindow::closeButton,
                               true),
          config(config)
    {
        for (const auto& name : Config::known_keys())
            values[name] = juce::Value(juce::var(config.get_string(name, {})));

        add_sections();
        setContentNonOwned(&panel, false);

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
        closed_by_user = true;
        setVisible(false);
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
            return with_tooltip(new juce::TextPropertyComponent(values[name], label, max_characters, false), tooltip);
        };
        auto check = [this](const char* name, const char* label, const char* button_text, const char* tooltip)
            -> juce::PropertyComponent*
        {
            const juce::Value ticked(new BooleanTextSource(values[name]));
            return with_tooltip(new juce::BooleanPropertyComponent(ticked, label, button_text), tooltip);
        };
        auto slider = [this](const char* name, const char* label, double low, double high, const char* tooltip)
            -> juce::PropertyComponent*
        {
            const juce::Value number(new IntegerTextSource(values[name]));
            return with_tooltip(new juce::SliderPropertyComponent(number, label, low, high, 1.0), tooltip);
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
