/*
 * Builds the table of shortcut keys once and tests pressed keys against it. is_shortcut first
 * passes the key through shortcut_form, so that the control character standing for CTRL + 8 meets
 * the digit constants, and then tries the named keys, the digits and finally the CTRL combinations
 * with TAB and Return.
 */
#include "KVKeyPresses.h"

namespace
{
    juce::KeyPress key(const char* description)
    {
        return juce::KeyPress::createFromDescription(description);
    }

    KV::KeyPresses make_key_presses()
    {
        KV::KeyPresses k;
        k.f1 = key("F1");
        k.f2 = key("F2");
        k.f3 = key("F3");
        k.f4 = key("F4");
        k.f6 = key("F6");
        k.f7 = key("F7");
        k.f8 = key("F8");
        k.f9 = key("F9");
        k.f10 = key("F10");
        k.ctrl_m = key("CTRL + M");
        k.ctrl_n = key("CTRL + N");
        k.ctrl_o = key("CTRL + O");
        k.ctrl_r = key("CTRL + R");
        k.ctrl_t = key("CTRL + T");
        k.ctrl_y = key("CTRL + Y");
        for (int digit = 0; digit < 10; ++digit)
            k.ctrl_digit[static_cast<std::size_t>(digit)] = key(("CTRL + " + std::to_string(digit)).c_str());
        k.ctrl_j = key("CTRL + J");
        k.ctrl_k = key("CTRL + K");
        k.ctrl_l = key("CTRL + L");
        k.ctrl_p = key("CTRL + P");
        k.ctrl_s = key("CTRL + S");
        k.ctrl_f4 = key("CTRL + F4");
        k.ctrl_e = key("CTRL + E");
        k.ctrl_w = key("CTRL + W");
        k.ctrl_f = key("CTRL + F");
        k.ctrl_h = key("CTRL + H");
        return k;
    }
}

const KV::KeyPresses& KV::key_presses()
{
    static const KeyPresses presses = make_key_presses();
    return presses;
}

juce::KeyPress KV::shortcut_form(const juce::KeyPress& key)
{
    // Xlib's control mapping turns the 8 key with CTRL into DEL; no other key arrives as that code.
    constexpr int del = 0x7f;
    // The other modifiers are kept, so CTRL + SHIFT with that code becomes CTRL + SHIFT + 8, which
    // equals no constant.
    if (key.getKeyCode() == del && key.getModifiers().isCtrlDown())
        return juce::KeyPress('8', key.getModifiers(), 0);
    return key;
}

bool KV::is_shortcut(const juce::KeyPress& pressed)
{
    const auto key = shortcut_form(pressed);
    const auto& k = key_presses();
    // Equality includes the modifiers: CTRL + SHIFT + N does not match ctrl_n.
    for (const auto* shortcut : {&k.f1,     &k.f2,     &k.f3,     &k.f4,     &k.f6,     &k.f7,     &k.f8,
                                 &k.f9,     &k.f10,    &k.ctrl_m, &k.ctrl_n, &k.ctrl_o, &k.ctrl_r, &k.ctrl_t,
                                 &k.ctrl_y, &k.ctrl_j, &k.ctrl_k, &k.ctrl_l, &k.ctrl_p, &k.ctrl_s, &k.ctrl_f4,
                                 &k.ctrl_e, &k.ctrl_w, &k.ctrl_f, &k.ctrl_h})
        if (key == *shortcut)
            return true;
    for (const auto& digit : k.ctrl_digit)
        if (key == digit)
            return true;
    // These two keys are tested by code and modifiers instead of by a constant, so SHIFT may be
    // held as well, while ALT rules them out.
    const auto mods = key.getModifiers();
    return mods.isCtrlDown() && !mods.isAltDown()
           && (key.getKeyCode() == juce::KeyPress::tabKey || key.getKeyCode() == juce::KeyPress::returnKey);
}
