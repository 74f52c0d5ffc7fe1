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
