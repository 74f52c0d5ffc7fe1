/*
 * Runs the order's profile choices: outside, frame and panel profile, two mouldings, groove
 * distance and MDF panels. A picker's change arrives in labelTextChanged, goes to the cascade, and
 * for a frame or panel comes back through show_cascade, which brings the widgets and the door and
 * drawer tabs in line. The cascade holds the choices that are saved, so it has to be told of each
 * change a widget makes. While the tab itself sets pickers, the syncing flag keeps their notices
 * from starting the cascade again. Loading fills the widgets first, runs the cascade once and
 * judges attention last.
 */
#include "ProfileTab.h"

#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVPictures.h"
#include "OrderBubble.h"
#include "OrderComponent.h"
#include "PlaceChildren.h"

namespace
{
    // 2.25 inches at 25.4 mm each. It serves a new tab, and a load whose order row is absent or
    // holds NULL.
    constexpr double default_groove_distance_mm = 57.15;
    constexpr int bubble_milliseconds = 5000;
}

// Listeners are attached only after the widgets have their starting values, so nothing set up here
// can come back as a user's change.
KV::ProfileTab::ProfileTab(OrderComponent& owner_)
    : BaseTab(owner_, "profile"),
      outside_profile(owner_.order_ids.outside_profiles_id, "outside", true),
      grooves("grooves", "Grooves:"),
      groove_distance(default_groove_distance_mm),
      frame_profile(owner_.order_ids.frame_profiles_id, "frame", true),
      panel_profile(owner_.order_ids.panel_profiles_id, "panel", false),
      mdf_box("MDF panel", false),
      outside_image(owner_.order_ids.outside_profiles_id, "profiles", "outside", true),
      frame_image(owner_.order_ids.frame_profiles_id, "profiles", "frame", true),
      panel_image(owner_.order_ids.panel_profiles_id, "profiles", "panel", false),
      onlay_moulding(owner_.order_ids.onlay_moulding_id, "moulding WHERE onlay=TRUE", true),
      normal_moulding(owner_.order_ids.normal_moulding_id, "moulding WHERE onlay=FALSE", true),
      owner(owner_),
      cascade(profiles, SpecialProfiles::from_cache())
{
    canvas.setSize(520, 180);
    // A new order starts from the shop's defaults without asking for attention; a load decides.
    needs_attention = false;
    // Each position reads left, top, right, bottom. The outside picture gets a 1 by 1 placeholder
    // at the frame picture's corner; place_outside_profile_image gives it its real place and size.
    place_children(canvas, {
        {outside_profile, "outside_profile", "10, 10, left + 200, top + 25", "Outside profile."},
        {grooves, "grooves", "270, 10, left + 70, top + 25", nullptr},
        {groove_distance, "groove_distance", "340, 10, left + 75, top + 25", "Distance between groove centers."},
        {frame_profile, "frame_profile", "10, 40, left + 200, top + 25", "Frame profile."},
        {panel_profile, "panel_profile", "215, 40, left + 200, top + 25", "Panel profile."},
        {mdf_box, "mdf_box", "420, 40, left + 100, top + 25", "Door and drawer panels are MDF."},
        {outside_image, "outside_image", "30, 70, left + 1, top + 1", nullptr},
        {frame_image, "frame_image", "30, 70, left + 157, top + 75", nullptr},
        {panel_image, "panel_image", "165, 70, left + 200, top + 75", nullptr},
        {onlay_moulding, "onlay_moulding", "10, 150, left + 200, top + 25", "Onlay moulding."},
        {normal_moulding, "normal_moulding", "215, 150, left + 200, top + 25",
         "Normal moulding. (Requires deep or flat panel.)"},
    });
    const auto mdf_image = get_mdf_image();
    mdf_marker.setImage(mdf_image);
    // The marker is drawn at two thirds of its picture's size: 150 pixels become 100. Without a
    // valid picture it gets no size at all.
    const int marker_width = mdf_image.isValid() ? static_cast<int>(mdf_image.getWidth() / 1.5) : 0;
    const int marker_height = mdf_image.isValid() ? static_cast<int>(mdf_image.getHeight() / 1.5) : 0;
    // Reads the panel picture's bounds, so the children must have been placed before this.
    mdf_marker.setBounds(panel_image.getRight() + 5, panel_image.getY(), marker_width, marker_height);
    // addChildComponent, unlike addAndMakeVisible, leaves the marker hidden until the MDF box is
    // found ticked.
    canvas.addChildComponent(mdf_marker);
    // The outside picture overlaps the frame or panel picture and would be covered by them
    // otherwise; false keeps it from taking the keyboard focus.
    outside_image.toFront(false);

    grooves.setEnabled(false);
    groove_distance.set_limits(12.7, 152.4);
    groove_distance.setEnabled(false);
    normal_moulding.setEnabled(false);

    outside_profile.link_image_popup(&outside_image);
    frame_profile.link_image_popup(&frame_image);
    panel_profile.link_image_popup(&panel_image);

    // The cascade needs the starting ids even if nobody touches a picker, because save_order
    // writes its choices and not the pickers'. The returned effects are dropped: passing them to
    // show_cascade would mark an untouched tab as modified and reach into the door and drawer
    // tabs.
    cascade.load(outside_profile.get_current_id(), frame_profile.get_current_id(), panel_profile.get_current_id(),
                 onlay_moulding.get_current_id(), normal_moulding.get_current_id(), false);

    // The casts give the list one element type, since the pickers and the groove distance are of
    // different classes.
    for (auto* label : {static_cast<juce::Label*>(&outside_profile), static_cast<juce::Label*>(&frame_profile),
                        static_cast<juce::Label*>(&panel_profile), static_cast<juce::Label*>(&groove_distance),
                        static_cast<juce::Label*>(&onlay_moulding), static_cast<juce::Label*>(&normal_moulding)})
        label->addListener(this);
    for (auto* button : {static_cast<juce::Button*>(&outside_image), static_cast<juce::Button*>(&frame_image),
                         static_cast<juce::Button*>(&panel_image), static_cast<juce::Button*>(&mdf_box)})
        button->addListener(this);

    // No listener has run yet, so the first preview is laid here. The method is virtual, but
    // during construction this class's own version runs.
    place_outside_profile_image();
}

KV::ProfileTab::~ProfileTab()
{
    // These two lists mirror the constructor's; a widget added there has to be added here too.
    for (auto* label : {static_cast<juce::Label*>(&outside_profile), static_cast<juce::Label*>(&frame_profile),
                        static_cast<juce::Label*>(&panel_profile), static_cast<juce::Label*>(&groove_distance),
                        static_cast<juce::Label*>(&onlay_moulding), static_cast<juce::Label*>(&normal_moulding)})
        label->removeListener(this);
    for (auto* button : {static_cast<juce::Button*>(&outside_image), static_cast<juce::Button*>(&frame_image),
                         static_cast<juce::Button*>(&panel_image), static_cast<juce::Button*>(&mdf_box)})
        button->removeListener(this);
}

KV::TextLabel* KV::ProfileTab::summary_field_of(juce::Label* picker)
{
    if (picker == &outside_profile)
        return &owner.outsideprofile;
    if (picker == &frame_profile)
        return &owner.frameprofile;
    if (picker == &panel_profile)
        return &owner.panelprofile;
    // The mouldings and the groove distance have no summary field, and labelTextChanged skips the
    // summary for them.
    return nullptr;
}

// Uses the default text where labelTextChanged uses set_text, because this runs after a load or a
// refresh and not for an edit.
void KV::ProfileTab::set_summary_texts_saved()
{
    owner.outsideprofile.set_default_text(outside_profile.getText());
    owner.frameprofile.set_default_text(frame_profile.getText());
    owner.panelprofile.set_default_text(panel_profile.getText());
}

void KV::ProfileTab::labelTextChanged(juce::Label* label)
{
    // Comes before the syncing test, so the summary also follows pickers that the tab sets itself.
    if (auto* summary = summary_field_of(label))
        summary->set_text(label->getText());
    // Without this, each picker set by show_cascade or load_order would run the cascade again in
    // the middle of the update.
    if (syncing)
        return;

    // A frame or panel can change other choices, so its effects must be shown. The outside profile
    // and the mouldings are merely recorded below, and a new groove distance only marks the tab,
    // as save_order reads it from its field.
    if (label == &frame_profile)
    {
        show_cascade(cascade.set_frame(frame_profile.get_current_id()));
        return;
    }
    if (label == &panel_profile)
    {
        show_cascade(cascade.set_panel(panel_profile.get_current_id()));
        return;
    }
    if (label == &outside_profile)
        cascade.set_outside(outside_profile.get_current_id());
    else if (label == &onlay_moulding)
        cascade.set_onlay(onlay_moulding.get_current_id());
    else if (label == &normal_moulding)
        cascade.set_normal(normal_moulding.get_current_id());
    set_modified_and_attention(true, false);
    place_outside_profile_image();
}

void KV::ProfileTab::show_cascade(const ProfileEffects& effects)
{
    const auto id = get_order_component().get_order_id();
    for (const auto& line : effects.log)
        KV_LOG_DEBUG << id << ": " << line;

    const auto& choices = cascade.get();
    {
        // Restores the flag's former value when the block ends, even if a setter throws.
        const juce::ScopedValueSetter<bool> quiet(syncing, true);
        // Only pickers that differ from the cascade are set, and a profile's picture is always set
        // along with its picker so that the two agree.
        if (frame_profile.get_current_id() != choices.frame)
        {
            frame_profile.set_id(choices.frame);
            frame_image.set_id(choices.frame);
        }
        if (panel_profile.get_current_id() != choices.panel)
        {
            panel_profile.set_id(choices.panel);
            panel_image.set_id(choices.panel);
        }
        if (onlay_moulding.get_current_id() != choices.onlay)
            onlay_moulding.set_id(choices.onlay);
        if (normal_moulding.get_current_id() != choices.normal)
            normal_moulding.set_id(choices.normal);
        onlay_moulding.setEnabled(choices.onlay_enabled);
        normal_moulding.setEnabled(choices.normal_enabled);
        grooves.setEnabled(choices.grooves_enabled);
        groove_distance.setEnabled(choices.grooves_enabled);
    }
    // The box is only ever ticked here; effects without mdf_ticked leave it as it stands.
    if (effects.mdf_ticked && !mdf_box.get_state())
        mdf_box.set_state(true);

    // Passed on with each run, whether or not the choices restrict anything, so both tabs follow
    // the current choices.
    owner.door_tab.restrict_rails_and_stiles(choices.restriction);
    owner.drawer_tab.restrict_rails_and_stiles(choices.restriction);
    if (!effects.bubble_widths.empty())
        show_order_bubble(owner.frameprofile,
                          restriction_bubble_text(effects.bubble_widths,
                                                  [this](double mm) { return owner.format_length(mm); }),
                          bubble_milliseconds);
    // If the panel steps did not run, the drawer page the user has open stays.
    if (effects.panel_steps_ran)
    {
        std::vector<DrawerPage> pages;
        for (const auto& [shape, has_groups] : owner.drawer_tab.page_states())
            pages.push_back({shape, has_groups});
        owner.drawer_tab.show_page(choose_drawer_page(pages, owner.drawer_tab.current_page(), effects.drawer_style));
    }

    // Clears the attention mark as well, which is why load_order decides about attention only
    // after this method has returned.
    set_modified_and_attention(true, false);
    place_outside_profile_image();
}

// Only the MDF box reports to the cascade here. A click on a picture marks the tab and lays the
// preview again.
void KV::ProfileTab::buttonClicked(juce::Button* button)
{
    if (button == &mdf_box)
        cascade.set_mdf(mdf_box.get_state());
    set_modified(true);
    mdf_marker.setVisible(mdf_box.get_state());
    place_outside_profile_image();
}

void KV::ProfileTab::switch_to_mdf_panels()
{
    mdf_box.set_state(true);
    const auto solid = SpecialProfiles::from_cache().solid;
    // Id 0 means there is no such profile; the panel then stays as chosen and only the box is
    // ticked.
    if (solid != 0)
    {
        panel_image.set_id(solid);
        // Syncing is not set here, so the picker's change notice runs the panel cascade just as a
        // user's choice would.
        panel_profile.set_id(solid);
    }
}

void KV::ProfileTab::place_outside_profile_image()
{
    const auto outside_id = outside_profile.get_current_id();
    const auto outside = profiles.find(outside_id);
    // Without a known outside profile the overlay keeps its last bounds, and edge_x and edge_y
    // their last values.
    if (outside_id == 0 || outside == profiles.end())
        return;
    const auto id = get_order_component().get_order_id();

    // The frame carries the outside edge when there is one; otherwise the panel does.
    const bool on_frame = frame_profile.get_current_id() != 0;
    const auto base_id = on_frame ? frame_profile.get_current_id() : panel_profile.get_current_id();
    const auto& base_picture = on_frame ? frame_image : panel_image;
    const auto base = profiles.find(base_id);
    const juce::Image base_image = base == profiles.end() ? juce::Image() : base->second.image;
    KV_LOG_TRACE << id << ": base profile image is called " << (base == profiles.end() ? "" : base->second.name)
                 << " and is located at x=" << base_picture.getX() << ", y=" << base_picture.getY();

    const auto edge = find_top_left_edge(base_image, on_frame ? 10 : 75);
    edge_x = edge.x;
    edge_y = edge.y;
    KV_LOG_TRACE << id << ": top left edge for the base profile image was found at x=" << edge_x << ", y=" << edge_y;

    const auto& image = outside->second.image;
    const int w = image.isValid() ? image.getWidth() : 0;
    const int h = image.isValid() ? image.getHeight() : 0;
    KV_LOG_TRACE << id << ": outside profile image " << outside->second.name << " is w=" << w << ", h=" << h;
    // Edges and picture sizes are in full-size pixels and the preview is shown at half size. With
    // the base picture at 30, 70, an edge at 40, 20 and an outside picture of 120 by 60, the
    // overlay goes to 50, 80 and measures 60 by 30.
    outside_image.setBounds(base_picture.getX() + edge_x / 2, base_picture.getY() + edge_y / 2, w / 2, h / 2);
    KV_LOG_TRACE << id << ": new outside profile image location is x=" << edge_x / 2 << ", y=" << edge_y / 2
                 << ", and size is w=" << w / 2 << ", h=" << h / 2;
}

// Takes no notice of the order id: the owner's order_ids, with its order row, must already be
// filled.
void KV::ProfileTab::load_order(std::uint64_t)
{
    const auto& ids = owner.order_ids;
    {
        // Keeps the cascade from running on a half-loaded mix of old and new ids; it runs once
        // below, when all pickers are set.
        const juce::ScopedValueSetter<bool> quiet(syncing, true);
        outside_profile.set_id(ids.outside_profiles_id);
        frame_profile.set_id(ids.frame_profiles_id);
        panel_profile.set_id(ids.panel_profiles_id);
        outside_image.set_id(ids.outside_profiles_id);
        frame_image.set_id(ids.frame_profiles_id);
        panel_image.set_id(ids.panel_profiles_id);
        onlay_moulding.set_id(ids.onlay_moulding_id);
        normal_moulding.set_id(ids.normal_moulding_id);
    }

    // A NULL in either column reads as the column's default rather than failing the whole order.
    double groove_mm = default_groove_distance_mm;
    bool use_mdf = false;
    if (!ids.orders_row.empty())
    {
        const auto row = ids.orders_row[0];
        if (const auto field = row["groove_distance_mm"]; field.is_null())
            KV_LOG_WARNING << ids.id << ": groove_distance_mm is NULL; using " << default_groove_distance_mm << " mm";
        else
            groove_mm = field.as<double>();
        if (const auto field = row["use_mdf_panels"]; field.is_null())
            KV_LOG_WARNING << ids.id << ": use_mdf_panels is NULL; using false";
        else
            use_mdf = field.as<bool>();
    }
    groove_distance.set_default_value(groove_mm);
    mdf_box.set_default_state(use_mdf);
    mdf_marker.setVisible(mdf_box.get_state());

    show_cascade(cascade.load(outside_profile.get_current_id(), frame_profile.get_current_id(),
                              panel_profile.get_current_id(), onlay_moulding.get_current_id(),
                              normal_moulding.get_current_id(), mdf_box.get_state()));
    // Set a second time because the cascade may have ticked the box.
    mdf_marker.setVisible(mdf_box.get_state());

    // Must follow show_cascade, which may have replaced the frame or panel just loaded.
    set_summary_texts_saved();
    const auto& defaults = default_values.default_ids;
    // Asks for attention only while everything still equals the defaults; a single different
    // profile, a moulding or a ticked MDF box is enough to settle it.
    set_needs_attention(outside_profile.get_current_id() == defaults.outside_profiles_id
                        && frame_profile.get_current_id() == defaults.frame_profiles_id
                        && panel_profile.get_current_id() == defaults.panel_profiles_id && !has_mouldings()
                        && !mdf_box.get_state());
}

void KV::ProfileTab::save_order(DBT&) {}

void KV::ProfileTab::save_order(ColumnMap& columns)
{
    auto& ids = owner.order_ids;
    const auto& choices = cascade.get();
    // The ids are taken back too, so that the order editor and the row being written agree.
    ids.outside_profiles_id = choices.outside;
    ids.panel_profiles_id = choices.panel;
    ids.frame_profiles_id = choices.frame;
    ids.onlay_moulding_id = choices.onlay;
    ids.normal_moulding_id = choices.normal;
    for (auto& [column, value] : cascade.columns(groove_distance.get_value()))
        columns[column] = value;
    for (auto& warning : cascade.warnings())
        ids.messages.insert(warning);
}

std::optional<KV::LineProblem> KV::ProfileTab::check_lines()
{
    // A disabled groove distance does not hold up the save, whatever its text.
    if (!groove_distance.isEnabled())
        return std::nullopt;
    const std::string refused = groove_distance.refusal("groove distance");
    if (refused.empty())
        return std::nullopt;
    // The action captures this tab, so the problem must not be used after the tab is gone.
    return LineProblem{tab_name.toStdString() + ": " + refused, [this] { edit_with_keyboard(groove_distance); }};
}

void KV::ProfileTab::refresh_order()
{
    set_summary_texts_saved();
    for (auto* picker : {static_cast<LabelPopup*>(&outside_profile), static_cast<LabelPopup*>(&frame_profile),
                         static_cast<LabelPopup*>(&panel_profile), &onlay_moulding, &normal_moulding})
        picker->commit();
    mdf_box.commit_state();
    groove_distance.commit_text();
}

bool KV::ProfileTab::has_mouldings()
{
    return onlay_moulding.get_current_id() != 0 || normal_moulding.get_current_id() != 0;
}

bool KV::ProfileTab::has_mitre_frames()
{
    // The lookup may fail for an id that is not among the profiles; that counts as no mitre frame.
    const auto frame = profiles.find(frame_profile.get_current_id());
    return frame_profile.get_current_id() != 0 && frame != profiles.end() && frame->second.is_mitre_frame;
}

bool KV::ProfileTab::has_3mm_edges()
{
    // Goes by the picker's text, so the profile's name decides: "Flat 3 mm" counts, "Flat 3mm"
    // does not.
    return panel_profile.get_current_id() != 0 && panel_profile.getText().contains("3 mm");
}
