#pragma once
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <juce_core/juce_core.h>

namespace KVTest
{
    /// A new, empty folder of `temp` (none: the temporary directory), made in one step (mkdtemp): tests run side by
    /// side in processes of their own, and a free name looked up first and made after could be picked
    /// by two of them at once, each then working in the other's files.
    inline juce::File make_own_temp_folder(const std::string& prefix, juce::File temp = {})
    {
        if (temp == juce::File())
            temp = juce::File::getSpecialLocation(juce::File::tempDirectory);
        temp.createDirectory();
        const auto base = temp.getFullPathName().toStdString();
        std::string name = base + "/" + prefix + ".XXXXXX";
        if (::mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder in " + base);
        return juce::File(juce::String::fromUTF8(name.c_str()));
    }
}
