/*
 * Keeps the user's settings as texts in an XML properties file and hands them out as booleans,
 * whole numbers or strings. Construction closes the folder to other users, loads the file, then
 * fills in missing defaults. A file that exists but cannot be read raises file_kept, which holds
 * back writing until the user closes the settings window. Reads go through stored_text; get_bool
 * and get_int then pass the text to read_number and fall back to builtin_text when it is refused.
 * Timed, explicit and final saves meet in write_now, which checks file_kept and narrows the file's
 * mode again. The set of known keys is shared by the whole process, while the record of reported
 * values belongs to one object.
 */
#include "KVConfig.h"

#include <sys/stat.h>

#include <cstdlib>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "KVConfigWindow.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVPrivateFiles.h"
#include "KVXKeyboard.h"

namespace KV
{
    std::unique_ptr<Config> config;

    namespace
    {
        // The keys of the settings table, each with the default the constructor writes when the file
        // has none (in this order); HighriseApiToken and DatabaseCaFile have no default, and the default of
        // ChopsawDirectory (null here) is a folder beside the settings file. The built-in password is
        // read while the file has none but never written into it (builtin_password).
        struct Default
        {
            const char* key;
            const char* value;
        };

        // The built-in texts of the number settings must lie inside their ranges in
        // number_settings: get_int falls back to them through read_number, so a default outside
        // its range would be refused too and the caller's default used instead. DatabaseTcpPort,
        // for one, has "5432" within 1 to 65535.
        const Default defaults[] = {
            {key::ShowConfig, "1"},
            {key::DatabaseIpAddress, "kelvane-db"},
            {key::DatabaseTcpPort, "5432"},
            {key::DatabaseUsername, "postgres"},
            {key::DatabaseTimeout, "25"},
            {key::MetricLimit, "120"},
            {key::CutlistRounding, "1"},
            {key::CutlistCombined, "none"},
            {key::PrintMethod, "open"},
            {key::Printer, ""},
            {key::ChatHistoryInDays, "7"},
            {key::OrderHistoryInDays, "7"},
            {key::JavascriptPrint, "0"},
            {key::JavascriptClose, "0"},
            {key::InvoiceOnSave, "1"},
            {key::ListAllSearchTermsMustMatch, "1"},
            {key::ListOnlyRecentOrders, "1"},
            {key::ListAgeOfRecentOrders, "7"},
            {key::ChopsawDirectory, nullptr},
            {key::ListUpdateWhileLoading, "0"},
            {key::ShowGreetingMessage, "1"},
            {key::ShowGreetingJoke, "0"},
            {key::ListLimitLoad, "100"},
            {key::FindStalledOrders, "1"},
            {key::FindReleasedWithoutDate, "1"},
            {key::FindShippedYetModified, "1"},
            {key::FindOldYetModified, "1"},
            {key::FindReleasedWithoutInvoice, "1"},
        };

        const char* const builtin_password = "mR7pK26Wf";

        // The settings that hold whole numbers, with the names the settings window gives them and
        // the range the program can use: a port, a wait in seconds, the bare number from which a
        // length is millimetres, a rounding mode, day counts and a share of the orders (0: the first
        // batch only).
        const Config::NumberSetting number_settings[] = {
            {key::DatabaseTcpPort, "TCP port", 1, 65535},
            {key::DatabaseTimeout, "Timeout (in seconds)", 0, 999},
            {key::MetricLimit, "Imperial/metric limit", 0, 999},
            {key::CutlistRounding, "Cut list rounding", 1, 6},
            {key::ChatHistoryInDays, "Chat history (in days)", 0, 999999},
            {key::OrderHistoryInDays, "Order history (in days)", 0, 999999},
            {key::ListAgeOfRecentOrders, "Recent orders (age in days)", 2, 60},
            {key::ListLimitLoad, "Percentage of orders to load", 0, 100},
        };

        // Also read by the order list's thread and the CRM threads, hence the lock.
        std::mutex known_keys_mutex;
        // One set for the process, not one per Config: constructing another Config resets it and
        // drops the keys remembered so far.
        std::set<std::string> known_key_set;

        // Called by getters as well as setters, so a key that was merely asked for, and is not in
        // the file, still becomes known.
        void remember_key(const juce::String& key)
        {
            std::lock_guard<std::mutex> lock(known_keys_mutex);
            known_key_set.insert(key.toStdString());
        }

        void reset_known_keys()
        {
            std::lock_guard<std::mutex> lock(known_keys_mutex);
            known_key_set.clear();
            for (const auto& d : defaults)
                known_key_set.insert(d.key);
            // These three are not in the defaults table, so they are added by hand to be known
            // before anything reads them.
            known_key_set.insert(key::DatabasePassword);
            known_key_set.insert(key::HighriseApiToken);
            known_key_set.insert(key::DatabaseCaFile);
        }

        // The application name, folder name and suffix are put together by get_default_file. The
        // constructor passes the framework an explicit file, so the options that steer its own
        // choice of location have no say in the path.
        juce::PropertiesFile::Options storage_options()
        {
            juce::PropertiesFile::Options options;
            options.applicationName = "Ostravik";
            options.folderName = "Kelvane";
            options.filenameSuffix = "xml";
            options.osxLibrarySubFolder = "Application Support";
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            options.commonToAllUsers = false;
            // Key comparisons elsewhere in this class use equalsIgnoreCase to agree with this; a
            // case-sensitive test would miss a key that the file does find.
            options.ignoreCaseOfKeyNames = true;
            options.doNotSave = false;
            // The delay ends in timerCallback, so several changes made in quick succession are
            // written together.
            options.millisecondsBeforeSaving = 3000;
            return options;
        }

        // The settings hold the database password and the CRM token: the folder is made for the user
        // alone, missing parents included.
        const juce::File& prepare_folder(const juce::File& file)
        {
            // Walks up until a folder exists or the root, which is its own parent, is reached.
            // Inserting at the front puts the outermost folder first, as mkdir makes one level at
            // a time: with ~/.config missing, the list is ~/.config, then ~/.config/Kelvane.
            // Folders that already exist keep their mode.
            juce::Array<juce::File> missing;
            for (auto dir = file.getParentDirectory(); !dir.exists() && dir != dir.getParentDirectory();
                 dir = dir.getParentDirectory())
                missing.insert(0, dir);
            for (const auto& dir : missing)
                ::mkdir(dir.getFullPathName().toRawUTF8(), 0700);
            return file;
        }

        // Each save is written to a new file beside the settings and renamed over them; that file
        // starts out readable by others, so the program's own settings folder (made by an older
        // version or by hand) is closed to other users as well.
        const juce::File& prepare_own_folder(const juce::File& file)
        {
            prepare_folder(file);
            try
            {
                // A failure is logged and the program goes on: settings in a folder that could not
                // be closed are still preferred to no start at all.
                make_private_folder(file.getParentDirectory().getFullPathName().toStdString());
            }
            catch (const std::runtime_error& e)
            {
                KV_LOG_WARNING << "the settings folder is not private: " << e.what();
            }
            return file;
        }
    }

    namespace
    {
        // Why the framework could not read the file at `file`, as the end of a sentence.
        juce::String why_unreadable(const juce::File& file)
        {
            // The tests run from the outside in, each relying on the one before: a folder cannot
            // be opened as a stream, and an empty text would otherwise be reported as an XML
            // error. The last line is reached with a document that parsed, so the refusal is put
            // down to its outer element.
            if (file.isDirectory())
                return "it is a folder, not a file";
            juce::FileInputStream in(file);
            if (!in.openedOk())
                return "it cannot be opened (" + in.getStatus().getErrorMessage() + ")";
            const auto text = in.readEntireStreamAsString();
            if (text.trim().isEmpty())
                return "it is empty";
            juce::XmlDocument document(text);
            const auto root = document.getDocumentElement();
            if (root == nullptr)
            {
                const auto error = document.getLastParseError();
                return error.isNotEmpty() ? "it is no complete XML document (" + error + ")"
                                          : juce::String("it holds no XML document");
            }
            return "its outer element is <" + root->getTagName() + ">, not <PROPERTIES>";
        }
    }

    juce::File Config::get_default_file()
    {
        juce::File base;
        // A relative XDG_CONFIG_HOME is passed over, since it would make the settings depend on
        // the directory the program was started from. With "/home/u/cfg" the result is
        // /home/u/cfg/Kelvane/Ostravik.xml.
        if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && juce::File::isAbsolutePath(xdg))
            base = juce::File(xdg);
        else
            base = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".config");
        const auto options = storage_options();
        return base.getChildFile(options.folderName).getChildFile(options.applicationName + "." + options.filenameSuffix);
    }

    // prepare_own_folder returns the reference it was given; the temporary file object behind it
    // lives until the delegated constructor has finished. Tightening an existing folder happens on
    // this path alone, so a file passed in explicitly leaves its folder's mode as it was.
    Config::Config() : Config(prepare_own_folder(get_default_file())) {}

    // The folder is prepared inside the base initializer because the framework reads the file in
    // its own constructor. A file that does not exist counts as valid, so a first start takes the
    // normal path and reports nothing.
    Config::Config(const juce::File& file) : juce::PropertiesFile(prepare_folder(file), storage_options())
    {
        reset_known_keys();
        if (!isValidFile())
        {
            // The framework would treat the file as empty and write the built-in values over what the
            // user had set (the server, the user name): it is kept, and said.
            read_failure = why_unreadable(file);
            // Must be set before write_defaults below, whose setValue calls mark the object as
            // changed and start the save timer; otherwise the defaults would be written over the
            // unreadable file.
            file_kept = true;
            keep_unreadable_file();
            KV_LOG_ERROR << "the settings file " << file.getFullPathName() << " could not be read: " << read_failure
                         << "; the built-in settings are used, and the file is not written until the user "
                         << "acts on it"
                         << (kept_copy != juce::File() ? "; a copy is kept as " + kept_copy.getFullPathName()
                                                       : juce::String());
        }
        // Covers a file from an earlier run that is never saved in this one; write_now repeats it
        // after each save.
        restrict_file_access();
        write_defaults();
    }

    // Saving here and not leaving it to the base destructor matters for the file mode: the base
    // would save, but would not call restrict_file_access afterwards.
    Config::~Config()
    {
        write_now();
        // The framework's own destructor writes whatever is pending: nothing over a kept file.
        if (file_kept)
            setNeedsToBeSaved(false);
    }

    // Copies the bytes beside the original as Ostravik.unreadable.xml, then
    // Ostravik.unreadable-2.xml and so on up to -99. A name whose content is identical is reused,
    // so repeated starts with the same broken file do not pile up copies. If all 99 names hold
    // something else, no copy is made and kept_copy stays File().
    void Config::keep_unreadable_file()
    {
        const auto& file = getFile();
        if (!file.existsAsFile())
            return;
        juce::MemoryBlock bytes;
        if (!file.loadFileAsData(bytes))
        {
            KV_LOG_ERROR << "no copy of the unreadable settings file could be kept: it cannot be read";
            return;
        }
        const auto folder = file.getParentDirectory();
        const auto name = file.getFileNameWithoutExtension() + ".unreadable";
        for (int n = 1; n < 100; ++n)
        {
            const auto copy = folder.getChildFile(name + (n > 1 ? "-" + juce::String(n) : juce::String())
                                                  + file.getFileExtension());
            if (copy.exists())
            {
                // A file left unread on an earlier start is kept once.
                juce::MemoryBlock earlier;
                // (Two empty blocks hold no data to compare.)
                if (copy.existsAsFile() && copy.loadFileAsData(earlier) && earlier.getSize() == bytes.getSize()
                    && (bytes.getSize() == 0 || earlier == bytes))
                {
                    kept_copy = copy;
                    return;
                }
                // The name is taken by other content or by a folder, which is left alone; the next
                // number is tried.
                continue;
            }
            try
            {
                // The copy may contain the password and the token, so it is written as a private
                // file. Passing the size keeps zero bytes in a damaged file from cutting the copy
                // short.
                write_private_file(copy.getFullPathName().toStdString(),
                                   std::string(static_cast<const char*>(bytes.getData()), bytes.getSize()));
                kept_copy = copy;
            }
            catch (const std::runtime_error& e)
            {
                KV_LOG_ERROR << "no copy of the unreadable settings file could be kept: " << e.what();
            }
            // A free name is tried once: if writing failed, the loop ends here and does not go on
            // to further numbers.
            return;
        }
    }

    juce::String Config::get_read_failure() const
    {
        return read_failure;
    }

    juce::File Config::get_kept_copy() const
    {
        return kept_copy;
    }

    bool Config::is_file_kept() const
    {
        return file_kept;
    }

    void Config::replace_unreadable_file()
    {
        // The exchange lets one caller through; a second call, or a call when the file was read
        // normally, does nothing.
        if (!file_kept.exchange(false))
            return;
        KV_LOG_INFO << "the unreadable settings file " << getFile().getFullPathName() << " is replaced at the user's "
                    << "request";
        // Marks the settings for writing without writing them; the file is replaced at the next
        // timer save, write_now or destruction. read_failure and kept_copy stay set, so the
        // failure can still be described afterwards.
        setNeedsToBeSaved(true);
    }

    juce::String Config::describe_read_failure(bool with_settings_window) const
    {
        if (read_failure.isEmpty())
            return {};
        juce::String text = "The settings file " + getFile().getFullPathName() + " could not be read: " + read_failure
                            + ".\n\nKelvane uses its built-in settings (server, user name and password) for now";
        if (kept_copy != juce::File())
            text << ". A copy of the file is kept as " << kept_copy.getFullPathName();
        // Tested before the settings window is considered, because closing the window does not
        // help here: the framework does not save over a folder.
        if (getFile().isDirectory())
            text << ". Nothing is written in its place: the settings are not kept until it is moved away.";
        else if (with_settings_window)
            text << ". Nothing is written into the file until you close the settings window, which then "
                    "replaces it.";
        else
            text << ". Nothing is written into the file.";
        return text;
    }

    void report_unreadable_settings(bool with_settings_window)
    {
        if (config == nullptr || config->get_read_failure().isEmpty())
            return;
        show_message_box(BoxIcon::warning, "The Settings File Could Not Be Read",
                         config->describe_read_failure(with_settings_window));
    }

    // Fills gaps and never corrects: a key that is present keeps its text, even an empty or
    // unusable one, which the getters deal with when they read it. After a failed load no key is
    // present, so the whole table is set in memory.
    void Config::write_defaults()
    {
        for (const auto& d : defaults)
            if (!containsKey(d.key))
                setValue(d.key, d.value != nullptr ? juce::String(d.value) : get_default_chopsaw_directory());
    }

    juce::String Config::get_default_chopsaw_directory() const
    {
        // The path text of a juce::File has no separator at its end, so one is added: a settings
        // file in /home/u/.config/Kelvane gives /home/u/.config/Kelvane/chopsaw/.
        return getFile().getParentDirectory().getChildFile("chopsaw").getFullPathName() + "/";
    }

    juce::String Config::get_chopsaw_directory()
    {
        // An empty default makes a missing key fail the absolute-path test below, just as an empty
        // or foreign value does. The stored text is left as it is, so it still serves a machine
        // where it is valid.
        const auto stored = get_string(key::ChopsawDirectory, {});
        if (juce::File::isAbsolutePath(stored))
            return stored;
        // Settings files carry a drive letter from the shop's other machines ("z:\Chopsaw"), which
        // names no folder here.
        const auto folder = get_default_chopsaw_directory();
        if (!chopsaw_warning_logged.exchange(true))
            KV_LOG_WARNING << "the setting ChopsawDirectory \"" << stored
                           << "\" is no absolute path on this machine; the chop-saw files go to " << folder;
        return folder;
    }

    // Has to follow each save, because the save renames a new file over the old one and the old
    // file's mode goes with it.
    void Config::restrict_file_access()
    {
        const auto& file = getFile();
        if (file.existsAsFile())
            ::chmod(file.getFullPathName().toRawUTF8(), 0600);
    }

    // Nothing pending counts as success, so true does not mean that the disk was touched. A new
    // way of saving should go through here: calling the framework's save functions directly would
    // skip both the file_kept test and the mode.
    bool Config::write_now()
    {
        if (file_kept)
            return false;
        const bool written = saveIfNeeded();
        restrict_file_access();
        return written;
    }

    // Replaces the framework's own callback, which would save directly, past file_kept.
    void Config::timerCallback()
    {
        write_now();
    }

    // Present keys win, so a password stored as an empty text stays empty and is not swapped for
    // the built-in one. Because the built-in password is supplied here, a caller's default for
    // DatabasePassword is never used.
    std::optional<juce::String> Config::stored_text(const juce::String& key) const
    {
        if (containsKey(key))
            return getValue(key);
        if (key.equalsIgnoreCase(key::DatabasePassword))
            return juce::String(builtin_password);
        return std::nullopt;
    }

    // The pointer leads into a constant table that lasts as long as the program, so callers may
    // hold on to it.
    const Config::NumberSetting* Config::find_number_setting(const juce::String& key)
    {
        for (const auto& n : number_settings)
            if (key.equalsIgnoreCase(n.key))
                return &n;
        return nullptr;
    }

    // Out-of-range numbers are refused, not moved to the nearest limit: "70000" for
    // DatabaseTcpPort fails against 65535. Keys without a table entry get the limits of int, which
    // is why "2" or "-1" passes for a boolean. In both cases an accepted value fits an int, and
    // get_int relies on that for its cast.
    Vtl::TypedNumber<long long> Config::read_number(const juce::String& key, const juce::String& text,
                                                    const juce::String& field)
    {
        const auto* number = find_number_setting(key);
        const juce::String name = field.isNotEmpty() ? field : number != nullptr ? juce::String(number->label) : key;
        return Vtl::readWholeNumber(name.toStdString(), text.toStdString(),
                                    number != nullptr ? number->min : std::numeric_limits<int>::min(),
                                    number != nullptr ? number->max : std::numeric_limits<int>::max());
    }

    // The password is asked for first because the defaults table does not list it. For a key
    // without a built-in text the empty result is refused by read_number, which sends the getters
    // on to the caller's default.
    juce::String Config::builtin_text(const juce::String& key) const
    {
        if (key.equalsIgnoreCase(key::DatabasePassword))
            return builtin_password;
        for (const auto& d : defaults)
            if (key.equalsIgnoreCase(d.key))
                return d.value != nullptr ? juce::String(d.value) : get_default_chopsaw_directory();
        return {};
    }

    // Puts the raw text into the log and the box. Within the class get_bool and get_int call it
    // and get_string does not, so a secret should be read with get_string.
    void Config::report_unread_value(const juce::String& key, const juce::String& text, const juce::String& what,
                                     const juce::String& used)
    {
        {
            // The key is recorded before anything is reported, so of two threads meeting the same
            // bad value one stays silent. Lower case makes two spellings of a key count as one.
            // The block ends the lock before the log and the box, so neither runs while it is
            // held.
            std::lock_guard<std::mutex> lock(reported_mutex);
            if (!reported_keys.insert(key.toLowerCase()).second)
                return;
        }
        const auto* number = find_number_setting(key);
        const juce::String name = number != nullptr ? "\"" + juce::String(number->label) + "\" (" + key + ")" : key;
        KV_LOG_WARNING << "the setting " << key << " in the settings file " << getFile().getFullPathName() << " holds \""
                       << text << "\", which is not " << what << "; " << used << " is used";
        show_message_box_async(BoxIcon::warning, get_title_and_version(),
                               "The setting " + name + " in the settings file " + getFile().getFullPathName()
                                   + " holds \"" + text + "\", which is not " + what + ". Kelvane uses " + used
                                   + " until it is changed in the settings window.");
    }

    // For a bad text the built-in value outranks the caller's default: InvoiceOnSave holding "yes"
    // reads as on, from its built-in "1", even when the caller passed false.
    bool Config::get_bool(const juce::String& key, bool default_value)
    {
        remember_key(key);
        const auto text = stored_text(key);
        if (!text)
            return default_value;
        if (const auto read = read_number(key, *text))
            return read.value != 0;
        const auto builtin = read_number(key, builtin_text(key));
        const bool used = builtin ? builtin.value != 0 : default_value;
        report_unread_value(key, *text, "a number (1 for on, 0 for off)", used ? "on" : "off");
        return used;
    }

    // With "90" stored for ListAgeOfRecentOrders, whose range is 2 to 60, the text is refused, the
    // built-in "7" is read, and 7 is returned and reported. The file keeps "90", so the next call
    // takes the same way but reports nothing.
    int Config::get_int(const juce::String& key, int default_value)
    {
        remember_key(key);
        const auto text = stored_text(key);
        if (!text)
            return default_value;
        if (const auto read = read_number(key, *text))
            return static_cast<int>(read.value);
        const auto builtin = read_number(key, builtin_text(key));
        const int used = builtin ? static_cast<int>(builtin.value) : default_value;
        const auto* number = find_number_setting(key);
        report_unread_value(key, *text,
                            number != nullptr ? "a whole number from " + juce::String(number->min) + " to "
                                                    + juce::String(number->max)
                                              : juce::String("a whole number"),
                            juce::String(used));
        return used;
    }

    // No check is made on the text, so a number setting read this way may come back malformed or
    // out of range.
    juce::String Config::get_string(const juce::String& key, const juce::String& default_value)
    {
        remember_key(key);
        return stored_text(key).value_or(default_value);
    }

    void Config::set_bool(const juce::String& key, bool value)
    {
        remember_key(key);
        setValue(key, value ? "1" : "0");
    }

    // The range is not checked here: 150 for ListLimitLoad is stored as "150", and the next
    // get_int refuses it and returns 100. read_number tells beforehand whether a text will be
    // accepted.
    void Config::set_int(const juce::String& key, int value)
    {
        remember_key(key);
        setValue(key, juce::String(value));
    }

    void Config::set_string(const juce::String& key, const juce::String& value)
    {
        remember_key(key);
        setValue(key, value);
    }

    // Returns a copy made under the lock, so the caller can go through it while other threads add
    // keys.
    std::set<std::string> Config::known_keys()
    {
        std::lock_guard<std::mutex> lock(known_keys_mutex);
        return known_key_set;
    }

    // A new setting with a secret value has to be added here, as its masking and its absence from
    // the log depend on this answer.
    bool Config::is_secret_key(const juce::String& key)
    {
        return key.equalsIgnoreCase(key::DatabasePassword) || key.equalsIgnoreCase(key::HighriseApiToken);
    }

    bool Config::show_config_window()
    {
        auto window = std::make_unique<ConfigWindow>(*this);
        KV::run_modal_loop(*window);
        // Closing the window is the user's act on a settings file that could not be read.
        if (window->was_closed_by_user())
            replace_unreadable_file();
        const bool changed = window->store_changes();
        // Set after the result was taken, so turning ShowConfig off does not itself count as a
        // change made by the user.
        set_bool(key::ShowConfig, false);
        window.reset();
        return changed;
    }
}
