#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <juce_data_structures/juce_data_structures.h>

#include "VtlNumbers.h"

// The per-user settings file and its program-wide object KV::config.
//
//     if (KV::config->get_bool(KV::key::InvoiceOnSave, false)) ...
//     KV::config->set_string("MainWnd", getWindowStateAsString());
//
// Every caller names its own default: false, 0 (1 for "ListWndQuickPickMode") or the empty text.
namespace KV
{
    /// Key names of the settings that have a default and (all but ShowConfig) a place in the settings
    /// window. Other keys (window and table states, remembered choices) are written as literals.
    namespace key
    {
        inline constexpr const char* ShowConfig = "ShowConfig";
        inline constexpr const char* DatabaseIpAddress = "DatabaseIpAddress";
        inline constexpr const char* DatabaseTcpPort = "DatabaseTcpPort";
        inline constexpr const char* DatabaseUsername = "DatabaseUsername";
        inline constexpr const char* DatabasePassword = "DatabasePassword";
        inline constexpr const char* DatabaseTimeout = "DatabaseTimeout";
        inline constexpr const char* DatabaseCaFile = "DatabaseCaFile";
        inline constexpr const char* MetricLimit = "MetricLimit";
        inline constexpr const char* CutlistRounding = "CutlistRounding";
        inline constexpr const char* CutlistCombined = "CutlistCombined";
        inline constexpr const char* PrintMethod = "PrintMethod";
        inline constexpr const char* Printer = "Printer";
        inline constexpr const char* PrintRenderCommand = "PrintRenderCommand";
        inline constexpr const char* PrintSpoolCommand = "PrintSpoolCommand";
        inline constexpr const char* JavascriptPrint = "JavascriptPrint";
        inline constexpr const char* JavascriptClose = "JavascriptClose";
        inline constexpr const char* ChatHistoryInDays = "ChatHistoryInDays";
        inline constexpr const char* OrderHistoryInDays = "OrderHistoryInDays";
        inline constexpr const char* InvoiceOnSave = "InvoiceOnSave";
        inline constexpr const char* ChopsawDirectory = "ChopsawDirectory";
        inline constexpr const char* ShowGreetingMessage = "ShowGreetingMessage";
        inline constexpr const char* ShowGreetingJoke = "ShowGreetingJoke";
        inline constexpr const char* HighriseApiToken = "HighriseApiToken";
        inline constexpr const char* ListAllSearchTermsMustMatch = "ListAllSearchTermsMustMatch";
        inline constexpr const char* ListOnlyRecentOrders = "ListOnlyRecentOrders";
        inline constexpr const char* ListUpdateWhileLoading = "ListUpdateWhileLoading";
        inline constexpr const char* ListAgeOfRecentOrders = "ListAgeOfRecentOrders";
        inline constexpr const char* ListLimitLoad = "ListLimitLoad";
        inline constexpr const char* FindStalledOrders = "FindStalledOrders";
        inline constexpr const char* FindReleasedWithoutDate = "FindReleasedWithoutDate";
        inline constexpr const char* FindShippedYetModified = "FindShippedYetModified";
        inline constexpr const char* FindOldYetModified = "FindOldYetModified";
        inline constexpr const char* FindReleasedWithoutInvoice = "FindReleasedWithoutInvoice";
    }

    /// The settings: an XML properties file (root PROPERTIES, one VALUE element with the attributes name
    /// and val per key), key names compared without regard to case, written 3 s after a change and when
    /// the object is destroyed. Values are texts; booleans are stored as "1" and "0".
    ///
    /// Each getter and setter adds its key to known_keys(), the keys the settings window compares.
    /// Reads and writes are locked, so any thread may use the object.
    class Config : public juce::PropertiesFile
    {
    public:
        /// Opens (or will create) the file at get_default_file() and writes every missing default.
        Config();
        /// The same over another file; for tests and tools.
        explicit Config(const juce::File& file);
        /// Writes pending changes.
        ~Config() override;

        /// The settings file: "Ostravik.xml" in the per-user folder Kelvane, $XDG_CONFIG_HOME/Kelvane,
        /// else ~/.config/Kelvane. The folder also holds the "cache", "html" and "production_schedule"
        /// folders.
        static juce::File get_default_file();

        /// The default when the key is missing; else whether the stored text, a whole number, is not 0
        /// ("1", "2", "-1" are true, "0" false). A stored text that is no whole number ("true", "1x",
        /// "") reads as the key's built-in value (the default when it has none) and is reported once
        /// (see get_int).
        bool get_bool(const juce::String& key, bool default_value);
        /// The default when the key is missing; else the stored text read by read_number. A text that
        /// is no whole number of the key's kind ("12O", "abc", "", out of its range) reads as the
        /// key's built-in value (the default when it has none): it is reported once per key, in the
        /// log and in a box, and stays in the file as it is.
        int get_int(const juce::String& key, int default_value);
        /// The default when the key is missing; else the stored text.
        juce::String get_string(const juce::String& key, const juce::String& default_value);
        /// Stores "1" or "0".
        void set_bool(const juce::String& key, bool value);
        /// Stores the decimal text.
        void set_int(const juce::String& key, int value);
        /// Stores the text; an unchanged text marks nothing for writing.
        void set_string(const juce::String& key, const juce::String& value);

        /// The folder that receives the chop-saw copies (setting ChopsawDirectory), a path text that may
        /// lack its final separator. A stored value that is not an absolute path here (a drive letter
        /// such as "z:\\Chopsaw", or nothing) reads as get_default_chopsaw_directory, and the first such
        /// read of this object logs a warning. Creates no folder.
        juce::String get_chopsaw_directory();
        /// The folder "chopsaw" beside the settings file (in the per-user folder Kelvane), with a final
        /// separator: the default of ChopsawDirectory.
        juce::String get_default_chopsaw_directory() const;

        /// Writes pending changes now; false when the file could not be written or is kept (see
        /// is_file_kept).
        bool write_now();

        /// Why the file could not be read ("it is a folder", "it is empty", ...); empty when it was read
        /// or did not exist yet. An unreadable file is never written over until the user has acted on
        /// it (replace_unreadable_file): the built-in settings are used meanwhile.
        juce::String get_read_failure() const;
        /// Where a copy of the unreadable file was kept before anything could be written over it;
        /// File() when the file was read, or is no file that could be copied (a folder).
        juce::File get_kept_copy() const;
        /// Whether writes are held back because the file could not be read and the user has not
        /// acted on it yet.
        bool is_file_kept() const;
        /// The user's act on an unreadable file: the settings are written from now on (the kept copy
        /// stays).
        void replace_unreadable_file();
        /// The text that tells the user about the unreadable file: which file, why, the kept copy, and
        /// when the file will be written. `with_settings_window`: the program has a settings window.
        juce::String describe_read_failure(bool with_settings_window) const;

        /// Runs the settings window modally (message thread only), stores what the user changed, logs
        /// each change ("configuration changed: ...", never the value of a secret), and turns ShowConfig
        /// off. True when at least one stored value changed.
        bool show_config_window();

        /// A setting that holds a whole number of a range, with its name in the settings window.
        struct NumberSetting
        {
            const char* key;
            const char* label;
            int min;
            int max;
        };
        /// The number setting of `key` (letter case aside); null for a key that is none.
        static const NumberSetting* find_number_setting(const juce::String& key);
        /// A setting's text read as its kind by the one reader of whole numbers: the whole text,
        /// blanks around it aside, one whole number in the setting's range (any int for other keys,
        /// the booleans among them). The refusal names `field`, else the setting's label, else the key.
        static Vtl::TypedNumber<long long> read_number(const juce::String& key, const juce::String& text,
                                                       const juce::String& field = {});
        /// The text the constructor writes for a key the file lacks (the built-in password, never
        /// written, included); empty for a key with none.
        juce::String builtin_text(const juce::String& key) const;

        /// The keys the settings window shows and compares, in byte-wise order: the 31 keys of
        /// KV::key and every key a getter or setter was called with since.
        static std::set<std::string> known_keys();
        /// Whether the key's value is a secret: never logged, masked in the settings window.
        static bool is_secret_key(const juce::String& key);

    private:
        void timerCallback() override;
        void write_defaults();
        void restrict_file_access();
        void keep_unreadable_file();
        /// The stored text of `key` when the file has one; else the built-in text that is never
        /// written (the password); else nothing.
        std::optional<juce::String> stored_text(const juce::String& key) const;
        /// Logs and shows (a box, once per key) that `key` holds `text`, which is not `what`, and
        /// that `used` is used in its place.
        void report_unread_value(const juce::String& key, const juce::String& text, const juce::String& what,
                                 const juce::String& used);

        std::atomic<bool> chopsaw_warning_logged{false};
        juce::String read_failure;
        juce::File kept_copy;
        std::atomic<bool> file_kept{false};
        std::mutex reported_mutex;
        std::set<juce::String> reported_keys;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Config)
    };

    /// Logs and shows (a box that waits for the user) that the settings file could not be read, when
    /// it could not; nothing otherwise. Message thread only.
    void report_unreadable_settings(bool with_settings_window);

    /// The program-wide settings, made by the application object before the database access and
    /// destroyed by the entry point after it.
    extern std::unique_ptr<Config> config;
}
