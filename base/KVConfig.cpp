#include "KVConfig.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "KVConfigWindow.h"
#include "KVLogging.h"

namespace KV
{
    std::unique_ptr<Config> config;

    namespace
    {
        // The keys of the settings table, each with the default the constructor writes when the file
        // has none (in this order); HighriseApiToken and DatabaseCaFile have no default, and the default of
        // ChopsawDirectory (null here) is a folder beside the settings file.
        struct Default
        {
            const char* key;
            const char* value;
        };

        const Default defaults[] = {
            {key::ShowConfig, "1"},
            {key::DatabaseIpAddress, "kelvane-db"},
            {key::DatabaseTcpPort, "5432"},
            {key::DatabaseUsername, "postgres"},
            {key::DatabasePassword, "mR7pK26Wf"},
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

        // Also read by the order list's thread and the CRM threads, hence the lock.
        std::mutex known_keys_mutex;
        std::set<std::string> known_key_set;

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
            known_key_set.insert(key::HighriseApiToken);
            known_key_set.insert(key::DatabaseCaFile);
        }

        juce::PropertiesFile::Options storage_options()
        {
            juce::PropertiesFile::Options options;
            options.applicationName = "Ostravik";
            options.folderName = "Kelvane";
            options.filenameSuffix = "xml";
            options.osxLibrarySubFolder = "Application Support";
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            options.commonToAllUsers = false;
            options.ignoreCaseOfKeyNames = true;
            options.doNotSave = false;
            options.millisecondsBeforeSaving = 3000;
            return options;
        }

        // The settings hold the database password and the CRM token: the folder is made for the user
        // alone, missing parents included.
        const juce::File& prepare_folder(const juce::File& file)
        {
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
                make_private_folder(file.getParentDirectory().getFullPathName().toStdString());
            }
            catch (const std::runtime_error& e)
            {
                KV_LOG_WARNING << "the settings folder is not private: " << e.what();
            }
            return file;
        }
    }

    juce::File Config::get_default_file()
    {
        juce::File base;
        if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && juce::File::isAbsolutePath(xdg))
            base = juce::File(xdg);
        else
            base = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".config");
        const auto options = storage_options();
        return base.getChildFile(options.folderName).getChildFile(options.applicationName + "." + options.filenameSuffix);
    }

    Config::Config() : Config(prepare_own_folder(get_default_file())) {}

    Config::Config(const juce::File& file) : juce::PropertiesFile(prepare_folder(file), storage_options())
    {
        reset_known_keys();
        restrict_file_access();
        write_defaults();
    }

    Config::~Config()
    {
        write_now();
    }

    void Config::write_defaults()
    {
        for (const auto& d : defaults)
            if (!containsKey(d.key))
                setValue(d.key, d.value != nullptr ? juce::String(d.value) : get_default_chopsaw_directory());
    }

    juce::String Config::get_default_chopsaw_directory() const
    {
        return getFile().getParentDirectory().getChildFile("chopsaw").getFullPathName() + "/";
    }

    juce::String Config::get_chopsaw_directory()
    {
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

    void Config::restrict_file_access()
    {
        const auto& file = getFile();
        if (file.existsAsFile())
            ::chmod(file.getFullPathName().toRawUTF8(), 0600);
    }

    bool Config::write_now()
    {
        const bool written = saveIfNeeded();
        restrict_file_access();
        return written;
    }

    void Config::timerCallback()
    {
        write_now();
    }

    bool Config::get_bool(const juce::String& key, bool default_value)
    {
        remember_key(key);
        if (!containsKey(key))
            return default_value;
        return getValue(key).getIntValue() != 0;
    }

    int Config::get_int(const juce::String& key, int default_value)
    {
        remember_key(key);
        if (!containsKey(key))
            return default_value;
        return getValue(key).getIntValue();
    }

    juce::String Config::get_string(const juce::String& key, const juce::String& default_value)
    {
        remember_key(key);
        return getValue(key, default_value);
    }

    void Config::set_bool(const juce::String& key, bool value)
    {
        remember_key(key);
        setValue(key, value ? "1" : "0");
    }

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

    std::set<std::string> Config::known_keys()
    {
        std::lock_guard<std::mutex> lock(known_keys_mutex);
        return known_key_set;
    }

    bool Config::is_secret_key(const juce::String& key)
    {
        return key.equalsIgnoreCase(key::DatabasePassword) || key.equalsIgnoreCase(key::HighriseApiToken);
    }

    bool Config::show_config_window()
    {
        auto window = std::make_unique<ConfigWindow>(*this);
        window->runModalLoop();
        const bool changed = window->store_changes();
        set_bool(key::ShowConfig, false);
        window.reset();
        return changed;
    }
}
