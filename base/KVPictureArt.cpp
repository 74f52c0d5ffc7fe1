/*
 * Draws the program's pictures and icons in code, each on a new transparent image. draw_picture
 * makes a square of 300 pixels and passes a Graphics to the function for the motif asked for;
 * draw_icon first picks a size and then draws in a switch. Later shapes cover earlier ones, so the
 * order of calls inside a motif is its layering: backdrop first, then things from back to front,
 * then a caption if it has one. The small helpers leave their own colour set on the Graphics, so a
 * caller sets its colour again after using one. The swirl colours come from one table that the two
 * colour functions also read.
 */
#include "KVPictureArt.h"

#include <cmath>

// Every picture is drawn from simple shapes: flat colours, a soft background gradient, one motif and
// sometimes a short caption, so that they read well at 300 pixels and at the sizes the windows scale
// them to.
namespace KV::art
{
    namespace
    {
        using juce::Colour;
        namespace Colours = juce::Colours;
        using juce::Graphics;
        using juce::Path;

        constexpr float pi = juce::MathConstants<float>::pi;
        // Backdrops, ground and captions are laid out from this side, but the motifs use literal
        // coordinates that fit a square of 300. Changing the number alone would pull the two
        // apart.
        constexpr int side = 300;

        // Colours are written as alpha, red, green, blue; the leading ff makes them opaque. These
        // few are shared by many motifs, so a change here shows in all of those.
        const Colour wood_dark(0xff6b4226);
        const Colour wood_mid(0xff9c6b3f);
        const Colour wood_light(0xffd9b38c);
        const Colour skin(0xfff1c27d);
        const Colour ink(0xff2b2b2b);

        juce::Image blank(int width, int height)
        {
            // The last argument clears the pixels to transparent. The icons depend on it, since
            // most of them leave part of their image unpainted.
            return juce::Image(juce::Image::ARGB, width, height, true);
        }

        void background(Graphics& g, Colour top, Colour bottom)
        {
            // Both end points have x 0, so the blend runs straight down from y 0 to y 300, and at
            // y 150 it is half of each colour. The final false asks for a linear gradient, not a
            // radial one.
            g.setGradientFill(juce::ColourGradient(top, 0, 0, bottom, 0, (float) side, false));
            g.fillAll();
        }

        void caption(Graphics& g, const juce::String& text, Colour colour, float size = 26.0f)
        {
            // The text box is 280 wide and runs from y 248 to y 292. A motif with a caption has to
            // keep its main shapes above that strip or accept the text on top of them.
            g.setColour(colour);
            g.setFont(juce::Font(size, juce::Font::bold));
            g.drawFittedText(text, 10, side - 52, side - 20, 44, juce::Justification::centred, 1);
        }

        Path heart(float cx, float cy, float size)
        {
            Path p;
            // Works in half sizes around the centre. heart(150, 140, 230) has s 115, so its lower
            // tip is at y 255 and the notch between the lobes at 140 - 51.75 = 88.25.
            const float s = size / 2.0f;
            p.startNewSubPath(cx, cy + s);
            // The left side runs up from the tip to the notch and the next curve mirrors it back
            // down. The two control points only pull the curve outwards; the outline doesn't pass
            // through them.
            p.cubicTo(cx - s * 1.6f, cy - s * 0.1f, cx - s * 0.9f, cy - s * 1.3f, cx, cy - s * 0.45f);
            p.cubicTo(cx + s * 0.9f, cy - s * 1.3f, cx + s * 1.6f, cy - s * 0.1f, cx, cy + s);
            p.closeSubPath();
            return p;
        }

        void snowflake(Graphics& g, float cx, float cy, float r, Colour colour, float thickness)
        {
            g.setColour(colour);
            for (int arm = 0; arm < 6; ++arm)
            {
                // Six arms stand 60 degrees apart. Since y grows downwards, arm 0 points right and
                // arm 1 points down to the right.
                const float a = arm * pi / 3.0f;
                const float ex = cx + r * std::cos(a), ey = cy + r * std::sin(a);
                g.drawLine(cx, cy, ex, ey, thickness);
                // Two pairs of side twigs sit at 45 and 70 percent of the arm and get shorter
                // towards its end. With r 110 they are 110 * 0.55 * 0.6 = 36.3 and 110 * 0.3 * 0.6
                // = 19.8 long.
                for (float along : {0.45f, 0.7f})
                {
                    const float bx = cx + r * along * std::cos(a), by = cy + r * along * std::sin(a);
                    const float twig = r * (1.0f - along) * 0.6f;
                    // A turn of 0.8 radians, about 46 degrees, to either side of the arm's own
                    // direction makes the twigs lean outwards. They are drawn at 0.7 of the arm's
                    // thickness.
                    for (float turn : {-0.8f, 0.8f})
                        g.drawLine(bx, by, bx + twig * std::cos(a + turn), by + twig * std::sin(a + turn), thickness * 0.7f);
                }
            }
        }

        void fir_tree(Graphics& g, float cx, float base, float width, float height, Colour colour, bool snow)
        {
            g.setColour(wood_dark);
            // The base is the y of the trunk's foot, and the tree is measured upwards from it. The
            // trunk comes first because the lowest tier hides most of it: the tiers end at 95
            // percent of the height, so only the last 5 percent shows.
            g.fillRect(cx - width * 0.07f, base - height * 0.15f, width * 0.14f, height * 0.15f);
            for (int tier = 0; tier < 3; ++tier)
            {
                // Each tier starts a quarter of the height below the one before and is 45 percent
                // high, so neighbours overlap. For a height of 225 on base 265 the tiers run from
                // 40 to 141.25, 96.25 to 197.5 and 152.5 to 253.75.
                const float top = base - height + tier * height * 0.25f;
                const float bottom = top + height * 0.45f;
                const float half = width * (0.3f + tier * 0.1f);
                Path p;
                p.addTriangle(cx, top, cx - half, bottom, cx + half, bottom);
                g.setColour(colour);
                g.fillPath(p);
                if (snow)
                {
                    Path cap;
                    // At 0.2 of the height below its tip a tier is 0.2 / 0.45 = 0.44 of its half
                    // width, so a cap of 0.45 covers the tip from edge to edge. It is drawn right
                    // after its own tier, which keeps it on top of the tier above.
                    cap.addTriangle(cx, top, cx - half * 0.45f, top + height * 0.2f, cx + half * 0.45f, top + height * 0.2f);
                    g.setColour(Colours::white);
                    g.fillPath(cap);
                }
            }
        }

        // A plain figure: head, body, arms and legs given by the angles of their ends.
        struct Figure
        {
            // The motifs fill this struct by position, as in Figure{90, 215, 1.4f, ...}, so the
            // order of the fields must stay as it is. These two have no default and have to be
            // given.
            float x, y;        // hip
            float scale = 1.0f;
            Colour body = Colour(0xff3b5b92);
            // The default arms hang to the two sides: 2.4 radians is about 138 degrees, down to
            // the left, and 0.7 is about 40 degrees, down to the right.
            float left_arm = 2.4f, right_arm = 0.7f;   // radians, 0 pointing right, positive downwards
            float left_leg = 2.0f, right_leg = 1.15f;
        };

        void figure(Graphics& g, const Figure& f)
        {
            const float s = f.scale;
            // All lengths are multiplied by the scale and counted upwards from the hip. At y 190
            // and scale 1.4 the neck is at 113, the shoulder at 127 and the top of the head at
            // 76.6.
            const float neck_y = f.y - 55 * s;
            const float shoulder_y = f.y - 45 * s;
            g.setColour(f.body);
            g.drawLine(f.x, f.y, f.x, neck_y, 12 * s);
            // The limb applies the scale itself, so the lengths passed below are the unscaled 34
            // for an arm and 42 for a leg.
            auto limb = [&](float x, float y, float angle, float length)
            { g.drawLine(x, y, x + length * s * std::cos(angle), y + length * s * std::sin(angle), 7 * s); };
            limb(f.x, shoulder_y, f.left_arm, 34);
            limb(f.x, shoulder_y, f.right_arm, 34);
            g.setColour(ink);
            limb(f.x, f.y, f.left_leg, 42);
            limb(f.x, f.y, f.right_leg, 42);
            // The head comes last and rests on the end of the neck line, covering the line's end.
            g.setColour(skin);
            g.fillEllipse(f.x - 13 * s, neck_y - 26 * s, 26 * s, 26 * s);
        }

        juce::Point<float> hand(const Figure& f, bool right)
        {
            // Repeats the arm length 34 and the shoulder height 45 of figure(); change them in
            // both places or tools will float beside the hand. For the ice fisher, hip (110, 215),
            // scale 1.1 and angle -0.3, the right hand comes out near (145.7, 154.4).
            const float angle = right ? f.right_arm : f.left_arm;
            return {f.x + 34 * f.scale * std::cos(angle), f.y - 45 * f.scale + 34 * f.scale * std::sin(angle)};
        }

        void face(Graphics& g, Colour colour = Colour(0xffffd23f))
        {
            background(g, Colour(0xffe8f4ff), Colour(0xffbcdcff));
            g.setColour(colour);
            // The head is a circle around (150, 150) with radius 110. The eyes and mouths below
            // are placed by literal coordinates that count on this circle.
            g.fillEllipse(40, 40, 220, 220);
            g.setColour(colour.darker(0.5f));
            g.drawEllipse(40, 40, 220, 220, 5);
        }

        void eyes(Graphics& g, float size = 26)
        {
            g.setColour(ink);
            // The eyes are centred on x 110 and x 190 at y 115 and are half again as high as wide.
            // The default size 26 gives ovals of 26 by 39 that start at y 95.5.
            g.fillEllipse(110 - size / 2, 115 - size * 0.75f, size, size * 1.5f);
            g.fillEllipse(190 - size / 2, 115 - size * 0.75f, size, size * 1.5f);
        }

        void smile(Graphics& g, float width, float depth, float thickness = 8)
        {
            Path p;
            p.startNewSubPath(150 - width / 2, 175);
            // A quadratic curve reaches only half way to its control point, so a depth of 40 puts
            // the lowest point of the smile at 195 and not at 215.
            p.quadraticTo(150, 175 + depth, 150 + width / 2, 175);
            g.setColour(ink);
            g.strokePath(p, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        void open_mouth(Graphics& g, float width, float depth)
        {
            Path p;
            p.startNewSubPath(150 - width / 2, 170);
            // The depth is doubled to make up for that halving: here a depth of 40 really does
            // bring the lower lip to y 210.
            p.quadraticTo(150, 170 + depth * 2, 150 + width / 2, 170);
            p.closeSubPath();
            g.setColour(Colour(0xff7a1f1f));
            g.fillPath(p);
            g.setColour(ink);
            g.strokePath(p, juce::PathStrokeType(5));
        }

        void sun(Graphics& g, float cx, float cy, float r)
        {
            g.setColour(Colour(0xffffc21a));
            // Twelve rays, 30 degrees apart, start a little outside the disc and end at 1.55 times
            // its radius. With r 80 they reach from 92 to 124 pixels from the centre.
            for (int i = 0; i < 12; ++i)
            {
                const float a = i * pi / 6.0f;
                g.drawLine(cx + r * 1.15f * std::cos(a), cy + r * 1.15f * std::sin(a), cx + r * 1.55f * std::cos(a),
                           cy + r * 1.55f * std::sin(a), r * 0.12f);
            }
            g.setColour(Colour(0xffffd84d));
            g.fillEllipse(cx - r, cy - r, 2 * r, 2 * r);
        }

        void flower(Graphics& g, float cx, float cy, float r, int petals, Colour petal, Colour centre)
        {
            g.setColour(petal);
            for (int i = 0; i < petals; ++i)
            {
                const float a = i * 2 * pi / petals;
                Path p;
                // The petal is built upright with its foot on the origin, because the rotation on
                // the next line turns it about that point.
                p.addEllipse(-r * 0.35f, -r, r * 0.7f, r);
                // An upright petal points to minus 90 degrees, so adding pi / 2 makes it point
                // along a. The turn has to come before the move; the other way round the petals
                // would swing about the corner of the image.
                p.applyTransform(juce::AffineTransform::rotation(a + pi / 2).translated(cx, cy));
                g.fillPath(p);
            }
            // The centre comes after the petals and hides the place where their feet meet.
            g.setColour(centre);
            g.fillEllipse(cx - r * 0.45f, cy - r * 0.45f, r * 0.9f, r * 0.9f);
        }

        Path maple_leaf(float cx, float cy, float r)
        {
            // The right half from the top point down to the stem; the left half mirrors it.
            static const float half[][2] = {{0.0f, -1.0f},  {0.15f, -0.72f}, {0.32f, -0.8f},  {0.26f, -0.4f},
                                            {0.52f, -0.62f}, {0.58f, -0.48f}, {0.82f, -0.52f}, {0.72f, -0.3f},
                                            {0.86f, -0.22f}, {0.5f, 0.08f},   {0.56f, 0.22f},  {0.08f, 0.16f},
                                            {0.06f, 0.6f}};
            // Counts the points of the table, so points can be added or taken away without
            // touching the loops. It is 13 here.
            constexpr int count = sizeof half / sizeof half[0];
            Path p;
            // The path starts at the top point, which is the table's entry 0; both loops therefore
            // leave that entry out. With 12 points down each side the outline has 25 points.
            p.startNewSubPath(cx, cy - r);
            for (int i = 1; i < count; ++i)
                p.lineTo(cx + half[i][0] * r, cy + half[i][1] * r);
            // Goes through the table backwards with x negated, from the stem up to the top. The
            // stem's foot is at 0.06 on either side, so with r 80 it is 9.6 wide.
            for (int i = count - 1; i > 0; --i)
                p.lineTo(cx - half[i][0] * r, cy + half[i][1] * r);
            p.closeSubPath();
            return p;
        }

        void speech_bubble(Graphics& g, float x, float y, float w, float h, float tail_x, float tail_y,
                           const juce::String& text)
        {
            Path p;
            p.addRoundedRectangle(x, y, w, h, 10);
            // The tail's base lies one pixel inside the lower edge of the bubble, so no seam shows
            // between the two shapes. Its tip is given in picture coordinates, not relative to the
            // bubble.
            p.addTriangle(x + w * 0.4f, y + h - 1, x + w * 0.6f, y + h - 1, tail_x, tail_y);
            g.setColour(Colours::white);
            g.fillPath(p);
            g.setColour(ink);
            g.setFont(juce::Font(h * 0.5f, juce::Font::bold));
            g.drawText(text, (int) x, (int) y, (int) w, (int) h, juce::Justification::centred);
        }

        void ground(Graphics& g, float top, Colour colour)
        {
            g.setColour(colour);
            // Fills from the given y to the bottom edge, so a top of 230 gives a strip 70 high.
            g.fillRect(0.0f, top, (float) side, side - top);
        }

        void skyline(Graphics& g, float base, Colour colour)
        {
            // The loop below draws ten blocks, one for each height here. They stand 30 apart and
            // 26 wide, which leaves gaps of 4 and spans the whole picture.
            static const float heights[] = {60, 110, 80, 140, 95, 120, 70, 150, 90, 105};
            g.setColour(colour);
            for (int i = 0; i < 10; ++i)
                g.fillRect(i * 30.0f, base - heights[i], 26.0f, heights[i]);
        }

        // ----------------------------------------------------------------------------- the pictures

        void swirl(Graphics& g, Colour colour, Colour corner)
        {
            // A frame in the corner colour, which the program takes up as its window colour, around a
            // pale tint of the swirl's own colour.
            g.fillAll(corner);
            // Moves the colour 82 percent of the way to white, so each swirl gets a backdrop in
            // its own hue.
            const Colour back = colour.interpolatedWith(Colours::white, 0.82f);
            g.setColour(back);
            // An inset of 12 on every side leaves the frame visible. Its rounded corners let a
            // little more of the corner colour show there.
            g.fillRoundedRectangle(12.0f, 12.0f, side - 24.0f, side - 24.0f, 10.0f);
            // The centre sits above the middle to make room for the caption. The arms reach 108
            // from it, to y 236, and half the widest stroke adds 8, which ends at 244, just above
            // the caption box at 248.
            const float cx = 150, cy = 128;
            for (int arm = 0; arm < 3; ++arm)
            {
                Path p;
                const float offset = arm * 2 * pi / 3;
                // Each arm is a chain of 61 points. While t goes from 0 to 1 the angle grows by
                // 2.6 pi, which is 1.3 turns, and the radius grows evenly from 8 to 108.
                for (int step = 0; step <= 60; ++step)
                {
                    const float t = step / 60.0f;
                    const float a = offset + t * 2.6f * pi;
                    const float r = 8 + t * 100;
                    const float x = cx + r * std::cos(a), y = cy + r * std::sin(a);
                    if (step == 0)
                        p.startNewSubPath(x, y);
                    else
                        p.lineTo(x, y);
                }
                // The three arms differ so that they can be told apart where they run close:
                // brightness 1, 0.82 and 0.64, and stroke widths 16, 13 and 10.
                g.setColour(colour.withMultipliedBrightness(1.0f - arm * 0.18f));
                g.strokePath(p, juce::PathStrokeType(16 - arm * 3.0f, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
            }
            g.setColour(colour.darker(0.3f));
            // The hub has radius 12 and the arms start at radius 8, so it covers their inner ends.
            g.fillEllipse(cx - 12, cy - 12, 24, 24);
            caption(g, "Kelvane", wood_dark, 38);
        }

        void new_year_fireworks(Graphics& g)
        {
            background(g, Colour(0xff0b1035), Colour(0xff27306b));
            const struct { float x, y, r; Colour c; } bursts[] = {
                {80, 80, 50, Colour(0xffff5c5c)}, {210, 70, 45, Colour(0xff5cd6ff)},
                {150, 150, 60, Colour(0xffffe45c)}, {240, 170, 35, Colour(0xff9cff5c)}};
            for (const auto& b : bursts)
            {
                g.setColour(b.c);
                // Sixteen rays, 22.5 degrees apart, each begin at 0.3 of the radius, which leaves
                // the middle of the burst dark. A burst of radius 50 has rays from 15 to 50, each
                // with a dot of 6 pixels centred on its end.
                for (int i = 0; i < 16; ++i)
                {
                    const float a = i * pi / 8;
                    g.drawLine(b.x + b.r * 0.3f * std::cos(a), b.y + b.r * 0.3f * std::sin(a), b.x + b.r * std::cos(a),
                               b.y + b.r * std::sin(a), 3);
                    g.fillEllipse(b.x + b.r * std::cos(a) - 3, b.y + b.r * std::sin(a) - 3, 6, 6);
                }
            }
            caption(g, "Happy New Year!", Colours::white, 30);
        }

        void new_year_letters(Graphics& g)
        {
            background(g, Colours::white, Colour(0xfff3f0ff));
            const juce::String lines[] = {"HAPPY", "NEW", "YEAR!"};
            const Colour palette[] = {Colour(0xffe63946), Colour(0xfff4a261), Colour(0xff2a9d8f), Colour(0xff457b9d),
                                      Colour(0xff8e44ad), Colour(0xffe9c46a)};
            // The font has to be set before the loop, since the widths below are measured with the
            // font the Graphics currently holds.
            g.setFont(juce::Font(64, juce::Font::bold));
            // Runs on over all three lines, so a new line doesn't start the palette again: HAPPY
            // takes colours 0 to 4, NEW takes 5, 0 and 1, and YEAR! goes on from 2.
            int colour_index = 0;
            for (int line = 0; line < 3; ++line)
            {
                const auto& text = lines[line];
                const float width = g.getCurrentFont().getStringWidthFloat(text);
                // The whole line is measured first to centre it; the letters are then placed one
                // by one because each has its own colour.
                float x = (side - width) / 2;
                for (int i = 0; i < text.length(); ++i)
                {
                    const auto letter = text.substring(i, i + 1);
                    g.setColour(palette[colour_index++ % 6]);
                    // The y given here is the baseline, so the lines stand at 95, 175 and 255.
                    // Only the drawn position is cut to whole pixels; x itself keeps its fraction,
                    // so the cuts don't add up along the line.
                    g.drawSingleLineText(letter, (int) x, 95 + line * 80);
                    x += g.getCurrentFont().getStringWidthFloat(letter);
                }
            }
        }

        void winter_hats(Graphics& g)
        {
            background(g, Colour(0xffcfe8ff), Colour(0xffffffff));
            const Colour hats[] = {Colour(0xffd62828), Colour(0xff1d6fb8), Colour(0xff2a9d50)};
            const char* words[] = {"Brr!", "Eh?", "Cold!"};
            for (int i = 0; i < 3; ++i)
            {
                // The three heads are centred on x 60, 150 and 240. Within each round the hat goes
                // over the head, and its white brim and bobble go over the hat.
                const float cx = 60 + i * 90.0f;
                g.setColour(skin);
                g.fillEllipse(cx - 32, 150, 64, 70);
                g.setColour(ink);
                g.fillEllipse(cx - 14, 175, 7, 9);
                g.fillEllipse(cx + 7, 175, 7, 9);
                g.setColour(hats[i]);
                g.fillRoundedRectangle(cx - 36, 130, 72, 36, 14);
                g.setColour(Colours::white);
                g.fillRect(cx - 38, 158.0f, 76.0f, 12.0f);
                g.fillEllipse(cx - 10, 116, 20, 20);
                g.setColour(hats[i].darker(0.3f));
                g.fillRect(cx - 30, 222.0f, 60.0f, 50.0f);
                // The middle bubble sits 18 lower than the outer two, so the row looks staggered.
                // Each is 80 wide in a spacing of 90, and its tail points down to the top of the
                // hat's bobble.
                speech_bubble(g, cx - 40, 40 + (i % 2) * 18, 80, 44, cx, 118, words[i]);
            }
        }

        void ice_fishing(Graphics& g)
        {
            background(g, Colour(0xffb9dcf5), Colour(0xffe8f3fb));
            ground(g, 190, Colour(0xfff4f9ff));
            g.setColour(Colour(0xff1f4e79));
            g.fillEllipse(175, 215, 70, 22);
            // The right arm at -0.3 rises slightly, as if holding the rod; the left one at 2.6
            // points down to the left. Both legs lie almost level for a seated pose.
            Figure f{110, 215, 1.1f, Colour(0xffc0392b), 2.6f, -0.3f, 0.3f, 0.6f};
            figure(g, f);
            const auto h = hand(f, true);
            g.setColour(wood_dark);
            // The rod starts wherever hand() puts the right hand, so it follows a changed pose.
            // Its tip at (215, 110) is a literal, and the line below hangs straight from there
            // into the hole, which spans x 175 to 245.
            g.drawLine(h.x, h.y, 215, 110, 4);
            g.setColour(ink);
            g.drawLine(215, 110, 215, 225, 1.5f);
            g.setColour(wood_mid);
            // The seat is drawn after the figure, with its top at the hip's y of 215, so the
            // person appears to sit on it.
            g.fillRect(80.0f, 215.0f, 50.0f, 20.0f);
            caption(g, "Gone fishing", Colour(0xff1f4e79));
        }

        void snowflake_picture(Graphics& g)
        {
            background(g, Colour(0xff4a90d9), Colour(0xff9fd0ff));
            snowflake(g, 150, 150, 110, Colours::white, 9);
            g.setColour(Colours::white.withAlpha(0.6f));
            // Writing the first element as std::pair tells the compiler the type of the list; with
            // bare braces throughout it could not be deduced. The dots are 10 wide and centred on
            // these points.
            for (auto [x, y] : {std::pair{40, 50}, {260, 40}, {30, 250}, {270, 260}, {250, 150}, {50, 160}})
                g.fillEllipse(x - 5.0f, y - 5.0f, 10, 10);
        }

        void snowy_trees(Graphics& g)
        {
            background(g, Colour(0xff8fb8de), Colour(0xffdceaf7));
            ground(g, 230, Colours::white);
            // The trees are drawn from back to front. The small one stands lowest, on 270, and
            // comes last, so it covers parts of the other two.
            fir_tree(g, 80, 250, 130, 190, Colour(0xff1e5631), true);
            fir_tree(g, 210, 245, 150, 220, Colour(0xff2d6a3e), true);
            fir_tree(g, 145, 270, 90, 120, Colour(0xff174d29), true);
        }

        void snowshoes(Graphics& g)
        {
            background(g, Colour(0xffa7c8e8), Colour(0xffe4eef8));
            ground(g, 220, Colours::white);
            Figure f{150, 180, 1.4f, Colour(0xff2e7d32), 2.2f, 0.9f, 2.0f, 1.0f};
            figure(g, f);
            g.setColour(wood_mid);
            // The feet are worked out again from the figure's numbers: hip (150, 180), leg angles
            // 2.0 and 1.0, and 42 * 1.4 = 58.8, rounded to 59. They land near (125, 234) and (182,
            // 230). A change to the figure above has to be repeated here.
            for (const auto& foot : {juce::Point<float>(150 + 59 * std::cos(2.0f), 180 + 59 * std::sin(2.0f)),
                                     juce::Point<float>(150 + 59 * std::cos(1.0f), 180 + 59 * std::sin(1.0f))})
            {
                g.drawEllipse(foot.x - 28, foot.y - 8, 56, 16, 4);
                g.drawLine(foot.x - 20, foot.y, foot.x + 20, foot.y, 1.5f);
            }
            // One pole for each hand, starting 10 above it and ending on y 235. Each leans 8
            // pixels outwards, to the left for the left hand.
            for (bool right : {false, true})
            {
                const auto h = hand(f, right);
                g.setColour(ink);
                g.drawLine(h.x, h.y - 10, h.x + (right ? 8 : -8), 235, 3);
            }
        }

        void hockey_player(Graphics& g)
        {
            background(g, Colour(0xffeef6fb), Colour(0xffd3e6f2));
            g.setColour(Colour(0xffc0392b));
            g.drawLine(0, 200, side, 200, 4);
            // Both arms point down to the right, at 1.0 and 0.8 radians, so both hands come close
            // to the stick.
            Figure f{140, 190, 1.4f, Colour(0xffc0392b), 1.0f, 0.8f, 2.1f, 1.0f};
            figure(g, f);
            const auto h = hand(f, true);
            g.setColour(wood_dark);
            // Starting 10 left of and 20 above the hand at about (173, 161), the stick runs on
            // through the hand to the ice at (220, 255), where the next line adds the blade.
            g.drawLine(h.x - 10, h.y - 20, 220, 255, 5);
            g.drawLine(220, 255, 250, 255, 7);
            g.setColour(ink);
            g.fillEllipse(255, 250, 16, 8);
            g.setColour(Colour(0xff1c1c1c));
            // The neck's y is worked out as in figure(), 190 - 77 = 113, and the helmet starts 40
            // above it, at 73. The head's top is at 76.6, so the helmet covers the upper part of
            // the head.
            g.fillRoundedRectangle(f.x - 15, f.y - 55 * f.scale - 40, 30, 16, 6);
        }

        void beaver(Graphics& g)
        {
            background(g, Colour(0xffd8efd3), Colour(0xff9cc59a));
            g.setColour(Colour(0xff5b3a1e));
            Path tail;
            // The tail is drawn before the body, which covers its right end: the tail runs to x
            // 140 and the body begins at x 100.
            tail.addRoundedRectangle(30, 205, 110, 45, 20);
            g.fillPath(tail);
            g.setColour(Colour(0xff3e2713));
            for (int i = 0; i < 5; ++i)
                g.drawLine(45 + i * 20.0f, 210, 45 + i * 20.0f, 245, 1.5f);
            g.setColour(Colour(0xff8b5a2b));
            // Body and head are two overlapping ovals in one colour, so they join without an
            // outline between them.
            g.fillEllipse(100, 130, 130, 120);
            g.fillEllipse(170, 80, 90, 85);
            g.setColour(Colour(0xff6e4420));
            g.fillEllipse(178, 76, 20, 20);
            g.fillEllipse(235, 76, 20, 20);
            g.setColour(ink);
            g.fillEllipse(195, 105, 10, 12);
            g.fillEllipse(230, 105, 10, 12);
            g.fillEllipse(210, 125, 16, 10);
            g.setColour(Colours::white);
            g.fillRect(211.0f, 140.0f, 14.0f, 16.0f);
            g.setColour(ink);
            // A thin line down the middle of the white block, which spans x 211 to 225, makes two
            // teeth of it.
            g.drawLine(218, 140, 218, 156, 1.5f);
            g.setColour(wood_mid);
            g.fillRoundedRectangle(40, 255, 220, 26, 12);
        }

        void woodworker(Graphics& g)
        {
            background(g, Colour(0xfffdf3e1), Colour(0xffe9d2ad));
            g.setColour(wood_dark);
            g.fillRect(120.0f, 180.0f, 160.0f, 16.0f);
            g.fillRect(130.0f, 196.0f, 12.0f, 70.0f);
            g.fillRect(258.0f, 196.0f, 12.0f, 70.0f);
            g.setColour(wood_light);
            g.fillRect(150.0f, 166.0f, 140.0f, 14.0f);
            g.setColour(wood_mid);
            // Four short strokes, 34 apart, suggest grain on the plank. The last one ends at x
            // 282, inside the plank's right end at 290.
            for (int i = 0; i < 4; ++i)
                g.drawLine(155 + i * 34.0f, 170, 180 + i * 34.0f, 176, 1);
            // The arms at -0.05 and 0.1 are nearly level and reach over the plank, with the hands
            // near x 137. Drawing the figure after the bench puts them in front.
            figure(g, Figure{90, 215, 1.4f, Colour(0xff1d6fb8), -0.05f, 0.1f, 2.0f, 1.3f});
        }

        void power_drill(Graphics& g)
        {
            background(g, Colour(0xfffff4d6), Colour(0xffffd98a));
            Figure f{110, 215, 1.5f, Colour(0xffe67e22), 0.2f, -0.1f, 2.0f, 1.2f};
            figure(g, f);
            g.setColour(Colour(0xfff1c40f));
            // The drill follows the figure because its handle has to cover the ends of both arms,
            // which lie near (160, 158) and (161, 142). These are literals, so a new pose needs
            // new numbers here.
            g.fillRoundedRectangle(150, 110, 80, 32, 8);
            g.fillRoundedRectangle(158, 138, 22, 50, 6);
            g.setColour(ink);
            g.fillRect(230.0f, 120.0f, 14.0f, 12.0f);
            g.drawLine(244, 126, 285, 126, 3);
            g.fillRect(160.0f, 180.0f, 18.0f, 10.0f);
            g.setColour(Colour(0xfff39c12));
            g.fillRoundedRectangle(35, 60, 70, 22, 6);
        }

        void mounted_police(Graphics& g)
        {
            background(g, Colour(0xffcde9ff), Colour(0xff9bd28f));
            g.setColour(Colour(0xff4a2c17));
            g.fillEllipse(70, 150, 160, 70);
            g.fillRoundedRectangle(200, 100, 30, 70, 10);
            g.fillRoundedRectangle(205, 90, 60, 28, 12);
            // Four legs of one width, in two pairs. They begin at y 205, inside the lower part of
            // the body, so no gap opens between them.
            for (float x : {85.0f, 110.0f, 180.0f, 205.0f})
                g.fillRect(x, 205.0f, 11.0f, 65.0f);
            g.drawLine(75, 170, 45, 230, 8);
            // The hip at (150, 160) lies inside the horse's body, and the legs at 1.9 and 1.6
            // radians hang almost straight down. The rider is drawn over the horse.
            Figure rider{150, 160, 1.1f, Colour(0xffc8102e), 0.9f, 0.6f, 1.9f, 1.6f};
            figure(g, rider);
            g.setColour(Colour(0xff3b2a1a));
            // The brim hangs on the rider's neck height, 160 - 55 * 1.1 = 99.5, and sits 30 above
            // it at 69.5, just over the top of the head. The numbers repeat the rider's hip and
            // scale and must change with them.
            g.fillEllipse(150 - 24, 160 - 55 * 1.1f - 30, 48, 10);
            g.fillRoundedRectangle(150 - 11, 160 - 55 * 1.1f - 42, 22, 16, 4);
        }

        void emoticon(Graphics& g, Picture which)
        {
            // The head is common to all the faces, so it is drawn before the choice; each case
            // adds only eyes, mouth and extras.
            face(g);
            switch (which)
            {
                case Picture::emoticon_sunglasses:
                    g.setColour(ink);
                    // The dark lenses are opaque and lie where eyes() would draw, so this face
                    // doesn't call it.
                    g.fillRoundedRectangle(75, 95, 65, 40, 12);
                    g.fillRoundedRectangle(160, 95, 65, 40, 12);
                    g.drawLine(140, 105, 160, 105, 6);
                    g.drawLine(45, 110, 75, 105, 5);
                    g.drawLine(225, 105, 255, 110, 5);
                    smile(g, 100, 40);
                    break;
                case Picture::emoticon_round_glasses:
                    eyes(g, 20);
                    g.setColour(ink);
                    // The rims are 64 across and centred on x 110 and 190, the same as the eyes.
                    // The bridge fills the gap from 142 to 158.
                    g.drawEllipse(78, 85, 64, 64, 6);
                    g.drawEllipse(158, 85, 64, 64, 6);
                    g.drawLine(142, 115, 158, 115, 5);
                    smile(g, 90, 30);
                    break;
                case Picture::emoticon_grinning:
                    eyes(g);
                    open_mouth(g, 140, 40);
                    g.setColour(Colours::white);
                    // The band of teeth starts one pixel below the mouth's upper edge and stops 10
                    // short of each corner. It has to follow open_mouth, which fills that area.
                    g.fillRect(90.0f, 171.0f, 120.0f, 14.0f);
                    break;
                case Picture::emoticon_laughing:
                    g.setColour(ink);
                    // Closed eyes are arcs that bulge upwards, centred where the open ones would
                    // be. With the control point at y 90 the arc's top is at 105.
                    for (float cx : {110.0f, 190.0f})
                    {
                        Path p;
                        p.startNewSubPath(cx - 20, 120);
                        p.quadraticTo(cx, 90, cx + 20, 120);
                        g.strokePath(p, juce::PathStrokeType(7, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                    }
                    open_mouth(g, 150, 50);
                    g.setColour(Colour(0xff5dade2));
                    // The two drops mirror each other about x 150, with centres at 64 and 236.
                    g.fillEllipse(55, 125, 18, 28);
                    g.fillEllipse(227, 125, 18, 28);
                    break;
                case Picture::emoticon_smiling:
                    eyes(g);
                    smile(g, 110, 45);
                    break;
                case Picture::emoticon_surprised:
                    eyes(g, 30);
                    g.setColour(ink);
                    g.fillEllipse(128, 170, 44, 54);
                    break;
                // Shares its branch with the default, so a value that is none of the other faces
                // gives the winking one and not an empty head.
                case Picture::emoticon_winking:
                default:
                    g.setColour(ink);
                    // Almost the same oval as the left eye that eyes() draws at its default size.
                    // That function can't be used because it draws both eyes, and the right one
                    // here is only a stroke.
                    g.fillEllipse(97, 96, 26, 39);
                    g.drawLine(170, 118, 210, 118, 7);
                    smile(g, 110, 40);
                    break;
            }
        }

        void groundhog(Graphics& g)
        {
            background(g, Colour(0xffd6ecff), Colour(0xfff2f8ff));
            ground(g, 210, Colour(0xff7a5230));
            g.setColour(Colour(0xff4e3320));
            // The burrow's dark oval goes down before the body, so the animal seems to rise out of
            // it.
            g.fillEllipse(80, 195, 140, 40);
            g.setColour(Colour(0xff9a6b3d));
            g.fillEllipse(105, 100, 90, 120);
            g.fillEllipse(112, 70, 76, 66);
            g.setColour(ink);
            g.fillEllipse(130, 92, 9, 11);
            g.fillEllipse(161, 92, 9, 11);
            g.fillEllipse(143, 108, 14, 9);
            // The shadow takes the fur colour, darkened and at half opacity, so the ground still
            // shows through it.
            g.setColour(Colour(0xff9a6b3d).darker(0.6f).withAlpha(0.5f));
            g.fillEllipse(195, 212, 90, 18);
            caption(g, "Groundhog Day", Colour(0xff4e3320));
        }

        void two_hearts(Graphics& g)
        {
            background(g, Colour(0xffffe3ec), Colour(0xffffc2d4));
            g.setColour(Colour(0xffe63958));
            g.fillPath(heart(120, 140, 140));
            // The second heart overlaps the first and is slightly see-through, so the first one's
            // edge stays visible beneath it.
            g.setColour(Colour(0xffff8fab).withAlpha(0.9f));
            g.fillPath(heart(185, 165, 120));
        }

        void frog(Graphics& g, float x, float y, float scale)
        {
            g.setColour(Colour(0xff3a9d23));
            // All offsets are taken from the body's centre and multiplied by the scale. frog(g,
            // 200, 170, 0.9f) has a body 72 wide, from x 164 to 236.
            g.fillEllipse(x - 40 * scale, y - 22 * scale, 80 * scale, 44 * scale);
            g.drawLine(x - 30 * scale, y + 10 * scale, x - 70 * scale, y + 30 * scale, 10 * scale);
            g.drawLine(x + 30 * scale, y + 5 * scale, x + 60 * scale, y - 25 * scale, 8 * scale);
            g.setColour(Colours::white);
            g.fillEllipse(x + 18 * scale, y - 32 * scale, 18 * scale, 18 * scale);
            g.setColour(ink);
            g.fillEllipse(x + 24 * scale, y - 27 * scale, 8 * scale, 8 * scale);
        }

        void leaping_frogs(Graphics& g)
        {
            background(g, Colour(0xffe0f7fa), Colour(0xff80cbc4));
            g.setColour(Colour(0xff2e7d32));
            g.fillEllipse(10, 225, 120, 30);
            g.fillEllipse(170, 215, 120, 30);
            frog(g, 95, 120, 1.0f);
            frog(g, 200, 170, 0.9f);
            caption(g, "Leap day!", Colour(0xff1b5e20));
        }

        void shamrock(Graphics& g)
        {
            background(g, Colour(0xffeaf7e4), Colour(0xffbfe3b0));
            g.setColour(Colour(0xff1e8c3a));
            for (int i = 0; i < 3; ++i)
            {
                // The three leaves point up, down to the right and down to the left, 120 degrees
                // apart.
                const float a = -pi / 2 + i * 2 * pi / 3;
                Path leaf = heart(0, 0, 100);
                // The move of -45 brings the heart's lower tip from y 50 to y 5, so the leaf then
                // turns about a point near its own tip. Only after the turn is it moved to (150,
                // 135). The short overlap of 5 makes the leaves join in the middle.
                leaf.applyTransform(juce::AffineTransform::translation(0, -45)
                                        .rotated(a + pi / 2)
                                        .translated(150, 135));
                g.fillPath(leaf);
            }
            Path stem;
            stem.startNewSubPath(150, 140);
            stem.quadraticTo(160, 220, 130, 270);
            // The stem is stroked in the green still set from the leaves.
            g.strokePath(stem, juce::PathStrokeType(10, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        void cherry_blossom(Graphics& g)
        {
            background(g, Colour(0xffdff1ff), Colour(0xfff7fbff));
            ground(g, 240, Colour(0xff8bc34a));
            // Each pair is a tree's centre and the width of its crown.
            for (auto [cx, w] : {std::pair{85.0f, 120.0f}, {215.0f, 140.0f}})
            {
                g.setColour(Colour(0xff5d4037));
                g.fillRect(cx - 8, 150.0f, 16.0f, 95.0f);
                // Seeding with the tree's own x, 85 or 215, gives the two crowns different
                // patterns, yet the same ones each time the picture is drawn.
                juce::Random random((juce::int64) cx);
                for (int i = 0; i < 40; ++i)
                {
                    // nextFloat gives 0 up to but not including 1, so the centres spread by half
                    // the width to each side. For the first tree, that is x 25 to 145 and y 60 to
                    // 160, low enough to cover the top of the trunk at 150.
                    const float x = cx + (random.nextFloat() - 0.5f) * w;
                    const float y = 110 + (random.nextFloat() - 0.5f) * 100;
                    // Every third blossom is the lighter pink, which makes 14 of the 40.
                    g.setColour(i % 3 == 0 ? Colour(0xfff8bbd0) : Colour(0xfff48fb1));
                    g.fillEllipse(x - 14, y - 14, 28, 28);
                }
            }
        }

        void goldfish_kiss(Graphics& g)
        {
            background(g, Colour(0xfffff8e1), Colour(0xffffecb3));
            g.setColour(Colour(0xff81d4fa).withAlpha(0.6f));
            g.fillEllipse(40, 60, 220, 210);
            g.setColour(Colour(0xff4fc3f7));
            g.drawEllipse(40, 60, 220, 210, 4);
            for (bool left : {true, false})
            {
                // One set of shapes serves both fish: dir is 1 for the left one, which looks
                // right, and -1 for its mirror image. The centres are 108 and 192, and with bodies
                // 60 long the mouths stay 24 apart.
                const float dir = left ? 1.0f : -1.0f;
                const float cx = 150 - dir * 42;
                g.setColour(Colour(0xffff8c1a));
                g.fillEllipse(cx - 30, 155, 60, 40);
                Path tail;
                tail.addTriangle(cx - dir * 25, 175, cx - dir * 60, 150, cx - dir * 60, 200);
                g.fillPath(tail);
                g.setColour(ink);
                // The eye is moved 12 towards the mouth; the 4 taken off is half its width and
                // centres it there. dir must not multiply that part, or the right eye would be
                // off.
                g.fillEllipse(cx + dir * 12 - 4, 165, 8, 8);
            }
            g.setColour(Colour(0xffe63958));
            g.fillPath(heart(150, 125, 30));
        }

        void tulips(Graphics& g)
        {
            background(g, Colour(0xffe3f2fd), Colour(0xfffffde7));
            const Colour colours[] = {Colour(0xffe53935), Colour(0xfffdd835), Colour(0xffd81b60)};
            for (int i = 0; i < 3; ++i)
            {
                // The flowers stand at x 75, 150 and 225, and the middle one starts 30 lower.
                const float cx = 75 + i * 75.0f, top = 90 + (i % 2) * 30.0f;
                g.setColour(Colour(0xff388e3c));
                // The stem reaches 15 up into the bloom, whose lower edge is at top + 55. As the
                // bloom is drawn later, it hides the stem's end.
                g.drawLine(cx, top + 40, cx, 280, 7);
                Path leaf;
                leaf.addEllipse(cx, 200, 22, 60);
                g.fillPath(leaf);
                Path bloom;
                // The upper edge is a zigzag of three points; the two curves that follow form the
                // cup, right side first, and meet at the bottom above the stem.
                bloom.startNewSubPath(cx - 28, top);
                bloom.lineTo(cx - 14, top + 15);
                bloom.lineTo(cx, top - 5);
                bloom.lineTo(cx + 14, top + 15);
                bloom.lineTo(cx + 28, top);
                bloom.quadraticTo(cx + 30, top + 55, cx, top + 55);
                bloom.quadraticTo(cx - 30, top + 55, cx - 28, top);
                bloom.closeSubPath();
                g.setColour(colours[i]);
                g.fillPath(bloom);
            }
        }

        void canada_goose(Graphics& g)
        {
            background(g, Colour(0xffbfe6ff), Colour(0xff7fb3d5));
            g.setColour(Colour(0xff8d7b68));
            // Body, wing and the pale underside are laid over one another in this order, each
            // smaller than the one before.
            g.fillEllipse(70, 150, 150, 80);
            g.setColour(Colour(0xff6d5d4b));
            g.fillEllipse(110, 160, 100, 45);
            g.setColour(Colour(0xfff5f0e6));
            g.fillEllipse(90, 195, 80, 30);
            g.setColour(ink);
            g.drawLine(200, 170, 225, 85, 16);
            g.fillEllipse(212, 62, 46, 34);
            g.drawLine(255, 80, 275, 86, 8);
            g.setColour(Colours::white);
            // The white patch lies inside the head's oval, so it must follow it. The colour goes
            // back to ink afterwards for the legs.
            g.fillEllipse(222, 78, 20, 14);
            g.setColour(ink);
            g.drawLine(130, 228, 125, 265, 4);
            g.drawLine(160, 228, 165, 265, 4);
        }

        void sail_sculpture(Graphics& g)
        {
            background(g, Colour(0xff87ceeb), Colour(0xffd6f0ff));
            g.setColour(Colour(0xff1f6fa3));
            g.fillRect(0.0f, 200.0f, (float) side, 100.0f);
            g.setColour(Colour(0xff9e9e9e));
            g.fillRect(40.0f, 195.0f, 220.0f, 14.0f);
            for (int i = 0; i < 3; ++i)
            {
                Path sail;
                // The sails stand at x 90, 135 and 180. Each is 50 wide at the foot, so neighbours
                // overlap by 5, and their tips drop from y 50 to 65 and 80.
                const float x = 90 + i * 45.0f;
                sail.startNewSubPath(x, 195);
                sail.quadraticTo(x + 40, 120 - i * 10.0f, x + 10, 50 + i * 15.0f);
                sail.quadraticTo(x + 65, 120, x + 50, 195);
                sail.closeSubPath();
                // Opacity falls from 0.95 to 0.85 and 0.75, so the later sails let what lies
                // behind them show a little more.
                g.setColour(Colours::white.withAlpha(0.95f - i * 0.1f));
                g.fillPath(sail);
                g.setColour(Colour(0xffb0bec5));
                g.strokePath(sail, juce::PathStrokeType(2));
            }
        }

        void sun_with_sunglasses(Graphics& g)
        {
            background(g, Colour(0xff4fc3f7), Colour(0xffb3e5fc));
            sun(g, 150, 150, 80);
            g.setColour(ink);
            // The glasses cover x 95 to 205, even about the sun's centre at 150. They and the
            // mouth share the ink set here.
            g.fillRoundedRectangle(95, 115, 48, 30, 10);
            g.fillRoundedRectangle(157, 115, 48, 30, 10);
            g.drawLine(143, 122, 157, 122, 5);
            Path mouth;
            mouth.startNewSubPath(115, 180);
            mouth.quadraticTo(150, 205, 185, 180);
            g.strokePath(mouth, juce::PathStrokeType(6, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        void sunflower(Graphics& g)
        {
            background(g, Colour(0xff90caf9), Colour(0xffe3f2fd));
            g.setColour(Colour(0xff2e7d32));
            g.drawLine(150, 170, 150, 295, 10);
            Path leaf;
            leaf.addEllipse(150, 220, 60, 25);
            g.fillPath(leaf);
            // The flower comes after the stem, which starts at y 170, and its petals, reaching
            // down to y 200, hide the stem's top. Eighteen petals stand 20 degrees apart.
            flower(g, 150, 115, 85, 18, Colour(0xfffbc02d), Colour(0xff5d4037));
            g.setColour(Colour(0xff3e2723));
            // A fixed seed keeps the scattered dots in the same places at each drawing. They
            // spread up to 30 from the flower's centre in x and in y.
            juce::Random random(42);
            for (int i = 0; i < 30; ++i)
                g.fillEllipse(150 + (random.nextFloat() - 0.5f) * 60 - 2, 115 + (random.nextFloat() - 0.5f) * 60 - 2, 4, 4);
        }

        void mothers_day_heart(Graphics& g)
        {
            background(g, Colour(0xfffce4ec), Colour(0xfff8bbd0));
            g.setColour(Colour(0xffd81b60));
            g.fillPath(heart(150, 140, 230));
            g.setColour(Colours::white);
            g.setFont(juce::Font(30, juce::Font::bold));
            // The line break in the text and the limit of two lines belong together; a third line
            // would also need a higher box than these 90 pixels.
            g.drawFittedText("Happy\nMother's Day", 60, 90, 180, 90, juce::Justification::centred, 2);
        }

        void neckties(Graphics& g)
        {
            background(g, Colour(0xfffafafa), Colour(0xffe0e0e0));
            g.setColour(ink);
            // The line drops 15 over the width of 300, which is 0.05 for each pixel.
            g.drawLine(0, 60, side, 75, 3);
            const Colour colours[] = {Colour(0xff1565c0), Colour(0xffc62828), Colour(0xff2e7d32), Colour(0xff6a1b9a)};
            for (int i = 0; i < 4; ++i)
            {
                // The tops go down 3.5 for each step of 67, matching the line's slope of about
                // 3.35. The first tie hangs at 62 where the line is at 62.5, the last at 72.5
                // where it is at 72.55.
                const float cx = 50 + i * 67.0f, top = 62 + i * 3.5f;
                Path tie;
                tie.startNewSubPath(cx - 10, top);
                tie.lineTo(cx + 10, top);
                tie.lineTo(cx + 6, top + 20);
                tie.lineTo(cx + 20, top + 150);
                tie.lineTo(cx, top + 175);
                tie.lineTo(cx - 20, top + 150);
                tie.lineTo(cx - 6, top + 20);
                tie.closeSubPath();
                g.setColour(colours[i]);
                g.fillPath(tie);
                g.setColour(Colours::white.withAlpha(0.5f));
                // Four slanted stripes, 28 apart, each rise 14 from left to right. They are half
                // transparent, so the tie's colour tints them.
                for (int stripe = 0; stripe < 4; ++stripe)
                    g.drawLine(cx - 14, top + 50 + stripe * 28.0f, cx + 14, top + 36 + stripe * 28.0f, 3);
                g.setColour(wood_light);
                // The peg is drawn last and reaches from 10 above the tie's top to 4 below it, so
                // it appears to clamp the tie to the line.
                g.fillRect(cx - 4, top - 10, 8.0f, 14.0f);
            }
        }

        void maple_leaf_picture(Graphics& g)
        {
            g.fillAll(Colours::white);
            g.setColour(Colour(0xffd52b1e));
            // Two side bands of 60 leave a white middle of 180, and the leaf is centred in it.
            g.fillRect(0, 0, 60, side);
            g.fillRect(side - 60, 0, 60, side);
            g.fillPath(maple_leaf(150, 140, 80));
        }

        void provincial_flag_map(Graphics& g)
        {
            // A flag with a union-style top, a setting sun and wavy bands, and the province's outline over it.
            g.fillAll(Colour(0xff0033a0));
            g.setColour(Colour(0xffffffff));
            // Each cross is drawn twice, wide in white and then narrower in red, so the white
            // remains as an edge. On the diagonals, 18 under 7 leaves 5.5 on each side.
            g.drawLine(0, 0, side, 130, 18);
            g.drawLine(side, 0, 0, 130, 18);
            g.setColour(Colour(0xffc8102e));
            g.drawLine(0, 0, side, 130, 7);
            g.drawLine(side, 0, 0, 130, 7);
            g.setColour(Colours::white);
            // The upright cross comes after the diagonals and covers their meeting point. Its
            // white arms are 30 wide and the red ones 18, leaving edges of 6.
            g.fillRect(0, 50, side, 30);
            g.fillRect(135, 0, 30, 130);
            g.setColour(Colour(0xffc8102e));
            g.fillRect(0, 56, side, 18);
            g.fillRect(141, 0, 18, 130);
            g.setColour(Colour(0xffffc72c));
            // The sun's disc spans y 100 to 220. It hides the foot of the cross, and the waves
            // that follow, starting near y 170, cover its lower part, so it looks half set.
            g.fillEllipse(90, 100, 120, 120);
            for (int band = 0; band < 4; ++band)
            {
                Path wave;
                // The four bands start at y 170, 202, 234 and 266 and alternate white and blue.
                // The blue is that of the backdrop, so a blue band stands out only against
                // something already drawn, such as the sun.
                const float y = 170 + band * 32.0f;
                wave.startNewSubPath(0, y);
                // Six arcs of 50 make up the width of 300. Each rises 6, half of the 12 given to
                // its control point.
                for (int i = 0; i < 6; ++i)
                    wave.quadraticTo(i * 50 + 25.0f, y - 12, i * 50 + 50.0f, y);
                wave.lineTo(side, y + 16);
                wave.lineTo(0, y + 16);
                wave.closeSubPath();
                g.setColour(band % 2 == 0 ? Colours::white : Colour(0xff0033a0));
                g.fillPath(wave);
            }
            Path outline;
            outline.startNewSubPath(70, 40);
            outline.lineTo(150, 30);
            outline.lineTo(235, 32);
            outline.lineTo(240, 150);
            outline.lineTo(260, 250);
            outline.lineTo(110, 250);
            outline.lineTo(60, 200);
            outline.lineTo(30, 150);
            outline.lineTo(55, 110);
            outline.closeSubPath();
            // The outline is filled at 55 percent, so the flag stays visible through it; the white
            // border is stroked afterwards at full strength.
            g.setColour(Colour(0xff2e7d32).withAlpha(0.55f));
            g.fillPath(outline);
            g.setColour(Colours::white);
            g.strokePath(outline, juce::PathStrokeType(4));
        }

        void lacrosse_player(Graphics& g)
        {
            background(g, Colour(0xffc5e1a5), Colour(0xff7cb342));
            // Negative angles point upwards, so both arms are raised to the right, towards the
            // stick.
            Figure f{130, 200, 1.4f, Colour(0xff283593), -0.9f, -0.6f, 2.1f, 1.0f};
            figure(g, f);
            const auto h = hand(f, true);
            g.setColour(wood_dark);
            // The stick starts 20 left of and 20 below the hand, which is near (169, 110), and so
            // passes close to it on the way to its end inside the net.
            g.drawLine(h.x - 20, h.y + 20, 245, 45, 5);
            g.setColour(Colours::white);
            Path net;
            net.addEllipse(232, 20, 40, 50);
            g.strokePath(net, juce::PathStrokeType(4));
            g.setColour(Colour(0xffff7043));
            g.fillEllipse(244, 35, 14, 14);
        }

        void school_bus(Graphics& g)
        {
            background(g, Colour(0xffb3e5fc), Colour(0xffe1f5fe));
            ground(g, 235, Colour(0xff757575));
            g.setColour(Colour(0xfff9a825));
            g.fillRoundedRectangle(25, 110, 250, 110, 14);
            // The hood has the body's colour and overlaps its right end, so the two look like one
            // shape.
            g.fillRoundedRectangle(230, 150, 50, 70, 10);
            g.setColour(Colour(0xffe3f2fd));
            for (int i = 0; i < 5; ++i)
                g.fillRoundedRectangle(38 + i * 40.0f, 124, 30, 32, 4);
            g.setColour(ink);
            g.fillRect(25.0f, 175.0f, 255.0f, 6.0f);
            // Each round starts with ink set: the first from the stripe above, the second from the
            // last line of the loop. Without that line the second tyre would take the grey of the
            // hub.
            for (float x : {60.0f, 220.0f})
            {
                g.fillEllipse(x - 24, 196, 48, 48);
                g.setColour(Colour(0xffbdbdbd));
                g.fillEllipse(x - 10, 210, 20, 20);
                g.setColour(ink);
            }
            caption(g, "Back to school", Colour(0xff0d47a1), 24);
        }

        void elk(Graphics& g)
        {
            background(g, Colour(0xffffe0b2), Colour(0xffa5d6a7));
            g.setColour(Colour(0xff8d6e63));
            g.fillEllipse(60, 130, 150, 80);
            g.drawLine(190, 150, 215, 95, 26);
            g.fillEllipse(200, 72, 60, 34);
            // The legs begin at y 190, inside the body, which ends at 210.
            for (float x : {75.0f, 100.0f, 170.0f, 190.0f})
                g.fillRect(x, 190.0f, 12.0f, 80.0f);
            g.setColour(Colour(0xff4e342e));
            g.fillEllipse(195, 120, 30, 40);
            g.setColour(Colour(0xffd7ccc8));
            // The antlers mirror each other through dir, starting 8 to each side of x 222.
            for (float dir : {-1.0f, 1.0f})
            {
                const float bx = 222 + dir * 8;
                g.drawLine(bx, 76, bx + dir * 30, 20, 5);
                for (int tine = 1; tine <= 3; ++tine)
                {
                    // The tines sit a quarter, a half and three quarters of the way up the beam,
                    // which rises 56, from y 76 to y 20. On the right antler the middle one starts
                    // at (245, 48) and ends at (263, 44).
                    const float t = tine / 4.0f;
                    const float x = bx + dir * 30 * t, y = 76 - 56 * t;
                    g.drawLine(x, y, x + dir * 18, y - 4, 4);
                }
            }
        }

        void autumn_tree(Graphics& g)
        {
            background(g, Colour(0xfffff3e0), Colour(0xffffccbc));
            ground(g, 255, Colour(0xff8d6e63));
            g.setColour(Colour(0xff5d4037));
            g.fillRect(138.0f, 150.0f, 24.0f, 110.0f);
            g.drawLine(150, 180, 100, 140, 8);
            g.drawLine(150, 170, 200, 130, 8);
            const Colour leaves[] = {Colour(0xffe65100), Colour(0xffd84315), Colour(0xffffb300), Colour(0xffc62828)};
            // The fixed seed gives the same crown at each drawing.
            juce::Random random(7);
            for (int i = 0; i < 70; ++i)
            {
                // The square root spreads the leaves evenly over the disc: half of them fall
                // within radius 67, which holds half the area of a disc of radius 95. Without it
                // half would crowd into radius 47.5, a quarter of the area.
                const float a = random.nextFloat() * 2 * pi, r = std::sqrt(random.nextFloat()) * 95;
                g.setColour(leaves[i % 4]);
                // The crown is flattened to three quarters of its width, and 14 is half a leaf's
                // size, which centres the leaf on its point.
                g.fillEllipse(150 + r * std::cos(a) - 14, 110 + r * 0.75f * std::sin(a) - 14, 28, 28);
            }
            for (int i = 0; i < 8; ++i)
            {
                g.setColour(leaves[i % 4]);
                // Eight fallen leaves lie 35 apart at y 262, 270 and 278 in turn, all on the
                // ground that starts at 255.
                g.fillEllipse(20 + i * 35.0f, 262 + (i % 3) * 8.0f, 14, 9);
            }
        }

        void turkey(Graphics& g)
        {
            background(g, Colour(0xfffff8e1), Colour(0xffffe0b2));
            const Colour feathers[] = {Colour(0xffc62828), Colour(0xffef6c00), Colour(0xfff9a825), Colour(0xff6d4c41)};
            for (int i = 0; i < 9; ++i)
            {
                // Nine feathers fan out from pointing left, over straight up at i 4, to pointing
                // right, 22.5 degrees apart. With four colours in turn, the first and the last
                // feather share one.
                const float a = pi + i * pi / 8;
                Path f;
                // As in flower(), the feather stands upright with its foot on the origin, then is
                // turned and only then moved. The body drawn later covers the feet.
                f.addEllipse(-16, -90, 32, 90);
                f.applyTransform(juce::AffineTransform::rotation(a + pi / 2).translated(150, 170));
                g.setColour(feathers[i % 4]);
                g.fillPath(f);
            }
            g.setColour(Colour(0xff6d4c41));
            g.fillEllipse(100, 130, 100, 100);
            g.setColour(Colour(0xff8d6e63));
            g.fillEllipse(125, 90, 50, 55);
            g.setColour(ink);
            g.fillEllipse(137, 105, 7, 7);
            g.fillEllipse(156, 105, 7, 7);
            g.setColour(Colour(0xffffb300));
            Path beak;
            beak.addTriangle(143, 118, 157, 118, 150, 130);
            g.fillPath(beak);
            g.setColour(Colour(0xffd32f2f));
            g.fillEllipse(152, 124, 10, 20);
            caption(g, "Happy Thanksgiving", Colour(0xff6d4c41), 24);
        }

        void jack_o_lantern(Graphics& g)
        {
            background(g, Colour(0xff1a1a2e), Colour(0xff3d2c5e));
            g.setColour(Colour(0xff33691e));
            g.fillRect(140.0f, 55.0f, 20.0f, 35.0f);
            g.setColour(Colour(0xffff7f11));
            g.fillEllipse(45, 80, 210, 180);
            g.setColour(Colour(0xffe65100));
            // An inner oval of the same height but less than half the width serves as the ribs of
            // the pumpkin.
            g.drawEllipse(105, 80, 90, 180, 4);
            g.setColour(Colour(0xffffee58));
            Path eye1, eye2, nose, mouth;
            eye1.addTriangle(95, 155, 125, 115, 140, 160);
            eye2.addTriangle(160, 160, 175, 115, 205, 155);
            nose.addTriangle(140, 185, 150, 168, 160, 185);
            mouth.startNewSubPath(85, 200);
            // The upper lip is a zigzag in steps of 16.25 from x 85 to 215, on y 200 at even steps
            // and 215 at odd ones. Step 0 repeats the starting point, which does no harm.
            for (int i = 0; i <= 8; ++i)
                mouth.lineTo(85 + i * 16.25f, i % 2 == 0 ? 200 : 215);
            // The lower lip goes back to the start in one curve, whose lowest point is at y 225,
            // half way to the control point.
            mouth.quadraticTo(150, 250, 85, 200);
            mouth.closeSubPath();
            // Going through pointers avoids copying the paths; all four are filled in the yellow
            // set above.
            for (auto* p : {&eye1, &eye2, &nose, &mouth})
                g.fillPath(*p);
        }

        void poppy(Graphics& g)
        {
            background(g, Colour(0xfff5f5f5), Colour(0xffe0e0e0));
            g.setColour(Colour(0xff2e7d32));
            g.drawLine(150, 160, 130, 290, 8);
            g.setColour(Colour(0xffd50000));
            for (int i = 0; i < 4; ++i)
            {
                // Four round petals have their centres 45 from (150, 130) on the diagonals. With a
                // radius of 55 they overlap in the middle, where the dark centre is drawn over
                // them.
                const float a = pi / 4 + i * pi / 2;
                g.fillEllipse(150 + 45 * std::cos(a) - 55, 130 + 45 * std::sin(a) - 55, 110, 110);
            }
            g.setColour(ink);
            g.fillEllipse(128, 108, 44, 44);
            caption(g, "Lest we forget", ink, 24);
        }

        void christmas_tree(Graphics& g)
        {
            background(g, Colour(0xff0d2b45), Colour(0xff1e4d6b));
            ground(g, 255, Colours::white);
            // Drawn without snow, which would lie under the baubles. The top is at 265 - 225 = 40,
            // where the star goes.
            fir_tree(g, 150, 265, 210, 225, Colour(0xff2e7d32), false);
            const Colour baubles[] = {Colour(0xffe53935), Colour(0xfffdd835), Colour(0xff42a5f5), Colour(0xffab47bc)};
            // The spots are placed by hand to fall on the tiers of the tree above, so they have to
            // move with it. The loop below counts on nine of them.
            const float spots[][2] = {{150, 90}, {125, 125}, {175, 140}, {110, 175}, {150, 180}, {195, 190}, {90, 220}, {140, 225}, {210, 225}};
            for (int i = 0; i < 9; ++i)
            {
                g.setColour(baubles[i % 4]);
                g.fillEllipse(spots[i][0] - 8, spots[i][1] - 8, 16, 16);
            }
            Path star;
            // Five points, inner radius 9 and outer radius 22, centred 2 below the tree's tip so
            // that the star covers it.
            star.addStar({150, 42}, 5, 9, 22, 0);
            g.setColour(Colour(0xffffd54f));
            g.fillPath(star);
        }

        void early_bird(Graphics& g)
        {
            background(g, Colour(0xffffcc80), Colour(0xfffff3e0));
            g.setColour(Colour(0xffffb74d));
            // The sun's centre is at y 220, exactly where the ground begins. As the ground is
            // drawn next, only the upper half shows. The disc also runs off the right edge.
            g.fillEllipse(190, 150, 140, 140);
            ground(g, 220, Colour(0xff6d4c41));
            g.setColour(Colour(0xff1e88e5));
            g.fillEllipse(60, 120, 100, 80);
            g.fillEllipse(130, 95, 60, 55);
            g.setColour(Colour(0xfffff3e0));
            g.fillEllipse(75, 150, 60, 40);
            g.setColour(ink);
            g.fillEllipse(162, 110, 9, 9);
            g.setColour(Colour(0xffffa000));
            Path beak;
            beak.addTriangle(185, 118, 185, 132, 208, 128);
            g.fillPath(beak);
            // The legs keep the beak's colour and end at y 222, just inside the ground.
            g.drawLine(100, 198, 95, 222, 3);
            g.drawLine(120, 198, 125, 222, 3);
            g.setColour(Colour(0xfff48fb1));
            Path worm;
            // The worm starts at the tip of the beak, near (208, 128), and ends at y 245, inside
            // the ground, so it looks half pulled out.
            worm.startNewSubPath(205, 128);
            worm.quadraticTo(225, 170, 215, 200);
            worm.quadraticTo(205, 225, 225, 245);
            g.strokePath(worm, juce::PathStrokeType(8, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        void lunch_scene(Graphics& g, bool toys)
        {
            // The flag changes only colours and a few shapes; positions are the same in both
            // versions, so one layout serves both pictures.
            if (toys)
                background(g, Colour(0xff81d4fa), Colour(0xffe1f5fe));
            else
                background(g, Colour(0xffd7c9a7), Colour(0xfff1e7d0));
            // The tallest block is 150 high on base 300 and so ends right at the beam's upper
            // edge, y 150.
            skyline(g, 300, toys ? Colour(0xff90a4ae) : Colour(0xff8d7f66));
            g.setColour(toys ? Colour(0xffe53935) : Colour(0xff4b3f2f));
            g.fillRect(0.0f, 150.0f, (float) side, 16.0f);
            const Colour shirts[] = {Colour(0xffe53935), Colour(0xff1e88e5), Colour(0xfffdd835), Colour(0xff43a047),
                                     Colour(0xff8e24aa)};
            for (int i = 0; i < 5; ++i)
            {
                // Five people sit 58 apart, from x 35 to x 267. Their bodies end where the beam
                // begins and their legs start at 166, where it ends, so the beam seems to pass
                // under them.
                const float x = 35 + i * 58.0f;
                // The toys each have a shirt of their own; the other version brightens one brown a
                // little from person to person.
                const Colour shirt = toys ? shirts[i] : Colour(0xff5a4b3a).brighter(i * 0.08f);
                g.setColour(shirt);
                if (toys)
                    g.fillRect(x - 14, 110.0f, 28.0f, 40.0f);
                else
                    g.fillRoundedRectangle(x - 14, 110, 28, 40, 8);
                g.setColour(toys ? Colour(0xff1565c0) : Colour(0xff3a3026));
                g.fillRect(x - 12, 166.0f, 10.0f, 45.0f);
                g.fillRect(x + 2, 166.0f, 10.0f, 45.0f);
                g.setColour(toys ? Colour(0xffffd600) : Colour(0xffb89f7e));
                if (toys)
                    g.fillRoundedRectangle(x - 11, 84, 22, 24, 5);
                else
                    g.fillEllipse(x - 11, 86, 22, 24);
                g.setColour(toys ? Colour(0xff424242) : Colour(0xff2e261d));
                // The brim goes on last and covers the top of the head, which starts at 84 or 86.
                g.fillRect(x - 13, 82.0f, 26.0f, 6.0f);
            }
        }

        void owl(Graphics& g)
        {
            background(g, Colour(0xff0b1a33), Colour(0xff213a63));
            g.setColour(Colour(0xfffff9c4));
            g.fillEllipse(200, 25, 70, 70);
            g.setColour(Colour(0xff0b1a33));
            // A second disc in the sky's upper colour covers most of the moon and leaves a
            // crescent. It blends in because it lies near the top, where the gradient still has
            // almost that colour.
            g.fillEllipse(222, 18, 62, 62);
            g.setColour(Colour(0xff5d4037));
            // The branch comes before the body, so the owl sits in front of it.
            g.drawLine(0, 240, side, 220, 16);
            g.setColour(Colour(0xff8d6e63));
            g.fillEllipse(95, 110, 110, 130);
            Path ears;
            ears.addTriangle(100, 125, 112, 85, 130, 115);
            ears.addTriangle(200, 125, 188, 85, 170, 115);
            g.fillPath(ears);
            g.setColour(Colour(0xffd7ccc8));
            g.fillEllipse(120, 175, 60, 55);
            // Each eye is three discs around the same point, at y 142. The centres lie 23 to each
            // side of x 150, so the white discs of 44 leave a gap of 2.
            for (float cx : {127.0f, 173.0f})
            {
                g.setColour(Colours::white);
                g.fillEllipse(cx - 22, 120, 44, 44);
                g.setColour(Colour(0xffffb300));
                g.fillEllipse(cx - 13, 129, 26, 26);
                g.setColour(ink);
                g.fillEllipse(cx - 7, 135, 14, 14);
            }
            Path beak;
            beak.addTriangle(143, 162, 157, 162, 150, 177);
            g.setColour(Colour(0xffffa000));
            g.fillPath(beak);
        }

        // ----------------------------------------------------------------------------- the icons

        void page(Graphics& g, juce::Rectangle<float> r, Colour fill = Colours::white)
        {
            g.setColour(fill);
            // The outline follows the fill on the same rectangle, so its stroke stays visible all
            // round.
            g.fillRoundedRectangle(r, 1.5f);
            g.setColour(Colour(0xff546e7a));
            g.drawRoundedRectangle(r, 1.5f, 1.2f);
        }

        void lines_on(Graphics& g, juce::Rectangle<float> r, int count)
        {
            g.setColour(Colour(0xff90a4ae));
            for (int i = 0; i < count; ++i)
            {
                // The first line is 4 below the page's top and the others follow at 3. The page
                // {4, 2, 14, 18} with four lines has them at y 6, 9, 12 and 15, from x 7 to 15.
                // The caller passes the rectangle it gave to page().
                const float y = r.getY() + 4 + i * 3.0f;
                g.drawLine(r.getX() + 3, y, r.getRight() - 3, y, 1);
            }
        }

        void tray(Graphics& g, float size)
        {
            // The shape is laid out on a grid of 22 and scaled to the icon. At size 48 each unit
            // is about 2.18 pixels, stroke included.
            const float s = size / 22.0f;
            Path p;
            // The path is left open, so the stroke draws two sides and a floor but no top, where
            // the arrow enters or leaves.
            p.startNewSubPath(3 * s, 13 * s);
            p.lineTo(3 * s, 19 * s);
            p.lineTo(19 * s, 19 * s);
            p.lineTo(19 * s, 13 * s);
            g.setColour(Colour(0xff455a64));
            g.strokePath(p, juce::PathStrokeType(2.2f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
        }

        void arrow(Graphics& g, float size, bool down)
        {
            // Uses the same grid of 22 as tray(), so both must be called with the same size to fit
            // together.
            const float s = size / 22.0f;
            Path p;
            if (down)
            {
                // Shaft and head overlap by one unit, from 9 to 10, so no seam shows. The tip ends
                // at 16, above the tray's floor at 19. The upward arrow below is built the same
                // way, with its tip at 2.
                p.addRectangle(9 * s, 2 * s, 4 * s, 8 * s);
                p.addTriangle(5 * s, 9 * s, 17 * s, 9 * s, 11 * s, 16 * s);
            }
            else
            {
                p.addRectangle(9 * s, 8 * s, 4 * s, 8 * s);
                p.addTriangle(5 * s, 9 * s, 17 * s, 9 * s, 11 * s, 2 * s);
            }
            g.setColour(Colour(0xff1e88e5));
            g.fillPath(p);
        }

        void padlock(Graphics& g, bool locked)
        {
            const Colour body = locked ? Colour(0xffd32f2f) : Colour(0xff9e9e9e);
            Path shackle;
            if (locked)
                shackle.addCentredArc(11, 9, 5, 5, 0, -pi / 2, pi / 2, true);
            else
                shackle.addCentredArc(15, 7, 4.5f, 4.5f, 0, -pi / 2, pi / 2, true);
            g.setColour(body.darker(0.3f));
            g.strokePath(shackle, juce::PathStrokeType(2.2f));
            if (locked)
            {
                // Both ends of the closed shackle are carried down from y 9 to 11, one pixel into
                // the body, which begins at 10. The open one has only its right leg lengthened, so
                // its left end hangs free at y 7.
                g.drawLine(6, 9, 6, 11, 2.2f);
                g.drawLine(16, 9, 16, 11, 2.2f);
            }
            else
                g.drawLine(19.5f, 7, 19.5f, 10, 2.2f);
            g.setColour(body);
            // The body and the keyhole shift left by one pixel when open, which makes room for the
            // shackle that is set to the right.
            g.fillRoundedRectangle(locked ? 3.0f : 2.0f, 10, 16, 10, 2);
            g.setColour(Colours::white);
            g.fillEllipse(locked ? 9.5f : 8.5f, 13, 3, 3);
        }

        void grain(Graphics& g, bool vertical)
        {
            g.fillAll(wood_light);
            // Each direction has its own fixed seed, so the two icons differ from each other but
            // come out the same at each drawing.
            juce::Random random(vertical ? 11 : 12);
            g.setColour(wood_mid);
            for (int i = 0; i < 7; ++i)
            {
                Path line;
                // Seven lines, 5.5 apart, are each shifted by up to 2. The last starts below 3 +
                // 33 + 2 = 38, still inside the 40 pixels.
                const float base = 3 + i * 5.5f + random.nextFloat() * 2;
                const float bend = (random.nextFloat() - 0.5f) * 6;
                if (vertical)
                {
                    line.startNewSubPath(base, 0);
                    // The control points lie on opposite sides of the line, which gives it a
                    // slight S. The other branch is the same curve with x and y exchanged.
                    line.cubicTo(base + bend, 13, base - bend, 27, base + bend * 0.5f, 40);
                }
                else
                {
                    line.startNewSubPath(0, base);
                    line.cubicTo(13, base + bend, 27, base - bend, 40, base + bend * 0.5f);
                }
                g.strokePath(line, juce::PathStrokeType(1.2f));
            }
            g.setColour(wood_dark);
            // The border uses the literal 40 of the grain icons' size in draw_icon and has to
            // change with it.
            g.drawRect(0, 0, 40, 40, 1);
        }
    }

    namespace
    {
        struct SwirlColours
        {
            // Kept as plain numbers and turned into juce::Colour by the two functions that read
            // the table.
            juce::uint32 swirl;
            // A shade of the swirl's colour with a relative luminance near 0.179, where white text and
            // black text both reach a contrast ratio of 4.5:1 (open rows of the order list are written
            // in white, windows and boxes in black).
            juce::uint32 corner;
        };

        const SwirlColours& swirl_colours(Picture swirl)
        {
            // The entries are found by the number of the picture, so their order must follow the
            // first twelve values of Picture. The table is built once, at the first call.
            static const SwirlColours colours[] = {
                {0xff1f5fbf, 0xff2571e4}, // blue
                {0xff7d8791, 0xff6e767f}, // grey
                {0xff2e9a45, 0xff28863c}, // green
                {0xff9abd2a, 0xff677e1c}, // yellow-green
                {0xff4fb3e8, 0xff377ca1}, // light blue
                {0xff1a9c95, 0xff16837d}, // teal
                {0xff7b3fb5, 0xff9a4fe2}, // purple
                {0xffe8821e, 0xffaf6217}, // orange
                {0xffea6aa8, 0xffb75383}, // pink
                {0xffc42a9b, 0xffd02da4}, // magenta
                {0xff6fd62a, 0xff44841a}, // lime green
                {0xffd1312b, 0xffdc342d}, // red
            };
            const auto index = static_cast<int>(swirl);
            // An index outside the table gives entry 7, the orange one, so the lookup never reads
            // past either end.
            return colours[index >= 0 && index < 12 ? index : 7];
        }
    }

    juce::Colour swirl_colour(Picture swirl)
    {
        return juce::Colour(swirl_colours(swirl).swirl);
    }

    juce::Colour swirl_corner_colour(Picture swirl)
    {
        // The same value that swirl() paints as the frame, so a window filled with it matches the
        // picture's edge.
        return juce::Colour(swirl_colours(swirl).corner);
    }

    juce::Image draw_picture(Picture picture)
    {
        auto image = blank(side, side);
        // The Graphics draws into the pixels that image refers to, so returning image afterwards
        // returns the finished drawing.
        Graphics g(image);
        // The swirls are the values below 12 and differ only in colour, so they need no cases in
        // the switch. The 12 has to agree with the size of the colour table.
        if (static_cast<int>(picture) < 12)
        {
            swirl(g, swirl_colour(picture), swirl_corner_colour(picture));
            return image;
        }
        switch (picture)
        {
            case Picture::new_year_fireworks: new_year_fireworks(g); break;
            case Picture::new_year_letters: new_year_letters(g); break;
            case Picture::winter_hats: winter_hats(g); break;
            case Picture::ice_fishing: ice_fishing(g); break;
            case Picture::snowflake: snowflake_picture(g); break;
            case Picture::snowy_trees: snowy_trees(g); break;
            case Picture::snowshoes: snowshoes(g); break;
            case Picture::hockey_player: hockey_player(g); break;
            case Picture::beaver: beaver(g); break;
            case Picture::woodworker: woodworker(g); break;
            case Picture::power_drill: power_drill(g); break;
            case Picture::mounted_police: mounted_police(g); break;
            case Picture::emoticon_sunglasses:
            case Picture::emoticon_round_glasses:
            case Picture::emoticon_grinning:
            case Picture::emoticon_laughing:
            case Picture::emoticon_smiling:
            case Picture::emoticon_surprised:
            // The seven faces share one call; the value is passed on so that emoticon() can choose
            // between them.
            case Picture::emoticon_winking: emoticon(g, picture); break;
            case Picture::groundhog: groundhog(g); break;
            case Picture::two_hearts: two_hearts(g); break;
            case Picture::leaping_frogs: leaping_frogs(g); break;
            case Picture::shamrock: shamrock(g); break;
            case Picture::cherry_blossom: cherry_blossom(g); break;
            case Picture::goldfish_kiss: goldfish_kiss(g); break;
            case Picture::tulips: tulips(g); break;
            case Picture::canada_goose: canada_goose(g); break;
            case Picture::sail_sculpture: sail_sculpture(g); break;
            case Picture::sun_with_sunglasses: sun_with_sunglasses(g); break;
            case Picture::sunflower: sunflower(g); break;
            case Picture::mothers_day_heart: mothers_day_heart(g); break;
            case Picture::neckties: neckties(g); break;
            case Picture::maple_leaf: maple_leaf_picture(g); break;
            case Picture::provincial_flag_map: provincial_flag_map(g); break;
            case Picture::lacrosse_player: lacrosse_player(g); break;
            case Picture::school_bus: school_bus(g); break;
            case Picture::elk: elk(g); break;
            case Picture::autumn_tree: autumn_tree(g); break;
            case Picture::turkey: turkey(g); break;
            case Picture::jack_o_lantern: jack_o_lantern(g); break;
            case Picture::poppy: poppy(g); break;
            case Picture::christmas_tree: christmas_tree(g); break;
            case Picture::early_bird: early_bird(g); break;
            case Picture::lunch_on_beam: lunch_scene(g, false); break;
            case Picture::lunch_toy_figures: lunch_scene(g, true); break;
            case Picture::owl: owl(g); break;
            // A value without a case still gets a full picture, the orange swirl, the same choice
            // as the fallback in the colour table.
            default: swirl(g, swirl_colour(Picture::swirl_orange), swirl_corner_colour(Picture::swirl_orange)); break;
        }
        return image;
    }

    juce::Image draw_icon(Icon icon)
    {
        // The lambda is called on the spot, so size_of is the resulting rectangle and not a
        // function. The size has to be known before the image can be made.
        const auto size_of = [icon]() -> juce::Rectangle<int>
        {
            switch (icon)
            {
                case Icon::add:
                case Icon::clear:
                case Icon::copy:
                case Icon::paste: return {16, 16};
                case Icon::upload: return {48, 48};
                case Icon::mdf: return {52, 30};
                case Icon::plain_square:
                case Icon::horizontal_grain:
                case Icon::vertical_grain: return {40, 40};
                // Icons not named above are 22 by 22. Their drawing code below uses coordinates
                // for exactly that size, so moving an icon to another size means redrawing it.
                default: return {22, 22};
            }
        }();
        auto image = blank(size_of.getWidth(), size_of.getHeight());
        Graphics g(image);
        switch (icon)
        {
            case Icon::new_order:
                // The page and its lines get the same rectangle, as lines_on() places the lines by
                // the page's edges.
                page(g, {4, 2, 14, 18});
                lines_on(g, {4, 2, 14, 18}, 4);
                g.setColour(Colour(0xffffb300));
                {
                    Path star;
                    star.addStar({17, 5}, 5, 2, 5, 0);
                    g.fillPath(star);
                }
                break;
            case Icon::find:
                page(g, {2, 2, 13, 17});
                lines_on(g, {2, 2, 13, 17}, 4);
                g.setColour(Colour(0xff37474f));
                // The lens lies over the lower right of the page, and its handle starts on the rim
                // and runs to the corner of the icon.
                g.drawEllipse(9, 8, 8, 8, 2);
                g.drawLine(16, 15, 20.5f, 19.5f, 2.8f);
                break;
            case Icon::list:
            {
                // A variable with an initialiser can't be jumped over by a later case label, which
                // is why this case has braces of its own.
                Path folder;
                folder.startNewSubPath(2, 5);
                folder.lineTo(8, 5);
                folder.lineTo(10, 7);
                folder.lineTo(20, 7);
                folder.lineTo(20, 18);
                folder.lineTo(2, 18);
                folder.closeSubPath();
                g.setColour(Colour(0xfff9c74f));
                g.fillPath(folder);
                g.setColour(Colour(0xffc9912b));
                g.strokePath(folder, juce::PathStrokeType(1.2f));
                g.drawLine(2, 10, 20, 10, 1.2f);
                break;
            }
            case Icon::schedule:
                page(g, {2, 4, 18, 16});
                g.setColour(Colour(0xffe53935));
                g.fillRect(2, 4, 18, 5);
                g.setColour(Colour(0xff546e7a));
                g.drawLine(7, 2, 7, 6, 2);
                g.drawLine(15, 2, 15, 6, 2);
                // Twelve squares of 2 pixels stand in for the days: x 4, 8, 12 and 16, and y 11,
                // 14 and 17, all below the red header, which ends at y 9.
                for (int row = 0; row < 3; ++row)
                    for (int col = 0; col < 4; ++col)
                        g.fillRect(4 + col * 4, 11 + row * 3, 2, 2);
                break;
            case Icon::chat:
                g.setColour(Colour(0xff42a5f5));
                g.fillRoundedRectangle(1, 2, 14, 10, 3);
                // The small lambda builds the bubble's tail and is called at once, so the path
                // needs no name in the switch.
                g.fillPath([] { Path p; p.addTriangle(4, 11, 8, 11, 3, 15); return p; }());
                g.setColour(Colour(0xff66bb6a));
                g.fillRoundedRectangle(7, 8, 14, 10, 3);
                g.fillPath([] { Path p; p.addTriangle(14, 17, 18, 17, 19, 21); return p; }());
                break;
            case Icon::settings:
            {
                Path gear;
                gear.addStar({11, 11}, 8, 6.5f, 10, 0);
                gear.addEllipse(8, 8, 6, 6);
                // With the even-odd rule, the circle inside the star counts as outside and stays
                // transparent. With the non-zero rule it could be filled in along with the gear.
                gear.setUsingNonZeroWinding(false);
                g.setColour(Colour(0xff607d8b));
                g.fillPath(gear);
                break;
            }
            case Icon::save:
                // Tray and arrow are both given 22, the width of this icon's image.
                tray(g, 22);
                arrow(g, 22, true);
                break;
            case Icon::print:
                page(g, {6, 2, 10, 7});
                g.setColour(Colour(0xff546e7a));
                g.fillRoundedRectangle(2, 8, 18, 8, 2);
                // The first sheet was drawn before the printer's body and looks tucked in behind
                // it; this one comes after and appears to slide out in front.
                page(g, {6, 13, 10, 7});
                g.setColour(Colour(0xff66bb6a));
                g.fillEllipse(16, 10, 2, 2);
                break;
            case Icon::close:
                g.setColour(Colour(0xffe53935));
                g.fillRoundedRectangle(1, 1, 20, 20, 4);
                g.setColour(Colours::white);
                g.drawLine(6, 6, 16, 16, 3);
                g.drawLine(16, 6, 6, 16, 3);
                break;
            case Icon::locked: padlock(g, true); break;
            case Icon::unlocked: padlock(g, false); break;
            case Icon::add:
                g.setColour(Colour(0xff1e88e5));
                g.fillRoundedRectangle(6, 1, 4, 14, 1);
                g.fillRoundedRectangle(1, 6, 14, 4, 1);
                break;
            case Icon::clear:
                g.setColour(wood_mid);
                g.drawLine(13, 1, 7, 9, 2);
                g.setColour(Colour(0xfffbc02d));
                // The head is drawn after the handle and covers its lower end; the two thin
                // strokes that follow mark the bristles.
                g.fillPath([] { Path p; p.startNewSubPath(5, 8); p.lineTo(10, 11); p.lineTo(7, 15); p.lineTo(1, 12); p.closeSubPath(); return p; }());
                g.setColour(Colour(0xffc49000));
                g.drawLine(3, 13, 6, 9, 1);
                g.drawLine(5, 14, 8, 10, 1);
                break;
            case Icon::copy:
                page(g, {1, 1, 9, 11});
                // The front page is moved by 5 and 3 and covers part of the one behind. Only the
                // front one gets lines.
                page(g, {6, 4, 9, 11});
                lines_on(g, {6, 4, 9, 11}, 2);
                break;
            case Icon::paste:
                g.setColour(wood_mid);
                g.fillRoundedRectangle(2, 2, 12, 13, 1.5f);
                // The board, the sheet and the clip are drawn in this order, each partly over the
                // one before.
                page(g, {4, 5, 8, 9});
                g.setColour(Colour(0xff78909c));
                g.fillRoundedRectangle(5, 1, 6, 3, 1);
                break;
            case Icon::upload:
                // The same two shapes as for saving, at 48 instead of 22 and with the arrow
                // pointing up out of the tray.
                tray(g, 48);
                arrow(g, 48, false);
                break;
            case Icon::mdf:
                g.setColour(Colour(0xffc62828));
                g.fillEllipse(1, 1, 50, 28);
                g.setColour(Colours::white);
                g.setFont(juce::Font(15, juce::Font::bold));
                // The text box is the whole image of 52 by 30, so the letters are centred on the
                // oval.
                g.drawText("MDF", 0, 0, 52, 30, juce::Justification::centred);
                break;
            case Icon::plain_square:
                // Same size and same kind of border as the two grain icons, but without lines.
                g.fillAll(Colour(0xff8fa9c4));
                g.setColour(Colour(0xff5b7490));
                g.drawRect(0, 0, 40, 40, 1);
                break;
            case Icon::horizontal_grain: grain(g, false); break;
            case Icon::vertical_grain: grain(g, true); break;
            // Draws nothing, so the result is a transparent image of 22 by 22. The switch has no
            // default, so an icon added to the enum without a case here would come out the same
            // way.
            case Icon::count: break;
        }
        return image;
    }
}
