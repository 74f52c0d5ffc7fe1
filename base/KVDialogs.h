#pragma once
#include <functional>
#include <mutex>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

// Every message box and question of the programs goes through these functions, so that all of them
// look and behave alike and tests can answer them.
//
// Showing:
//
//     KV::show_message_box_async(KV::BoxIcon::warning, "Kelvane problem detected!", text);
//     if (KV::ask(KV::BoxIcon::warning, "Cannot Connect To The Database", text, {"Try Again", "Cancel"}) == 0)
//         ...   // "Try Again"
//
// Answering in a test: while a KV::ScopedBoxResponder lives, no box is shown; each request is recorded
// and answered by the responder at once, on the calling thread (asynchronous boxes included):
//
//     KV::ScopedBoxResponder boxes([](const KV::BoxRequest& box) { return box.button_index("Cancel"); });
//     run_the_code();
//     ASSERT_EQ(boxes.requests().size(), 1u);
//     EXPECT_EQ(boxes.requests()[0].title, "Cannot Connect To The Database");
namespace KV
{
    enum class BoxIcon
    {
        none,
        info,
        question,
        warning
    };

    /// One box as the program asked for it.
    struct BoxRequest
    {
        BoxIcon icon = BoxIcon::none;
        juce::String title;
        juce::String text;
        /// Button captions, left to right; a message box has the one button "OK".
        juce::StringArray buttons;
        /// True for ask(): the caller waits for the answer.
        bool waits = false;
        /// The index of the button that Return picks and that has the keyboard when the box opens.
        int default_button = 0;

        /// Index of the button with this caption, -1 when there is none.
        int button_index(const juce::String& caption) const { return buttons.indexOf(caption); }
    };

    /// Answers a box in place of the user: the index of the chosen button, or -1 for a box closed
    /// without choosing. The answer to an asynchronous box is ignored.
    using BoxResponder = std::function<int(const BoxRequest&)>;

    /// Installs a responder for every later box (an empty one restores real boxes); returns the
    /// previous one. Meant for tests; prefer ScopedBoxResponder.
    BoxResponder set_box_responder(BoxResponder responder);

    /// Shows a box with the one button "OK" and returns at once; the box appears on the message thread.
    /// Callable from any thread. `owner`, when given and still alive, is the component the box centres
    /// on.
    void show_message_box_async(BoxIcon icon, const juce::String& title, const juce::String& text,
                                juce::Component* owner = nullptr);

    /// Runs the message loop until every box asked for with show_message_box_async has been closed (or
    /// the application is quitting). For a program that is about to end and has no message loop of its
    /// own left, so that its last boxes are seen. Message thread only.
    void wait_for_message_boxes();

    /// Shows a box with the one button "OK" and waits until the user closes it. Message thread only.
    void show_message_box(BoxIcon icon, const juce::String& title, const juce::String& text,
                          juce::Component* owner = nullptr);

    /// Asks a question and waits for the answer: the index of the chosen button in `buttons`
    /// (0 for the first), or -1 when the box was closed without a choice. Return picks the button
    /// `default_button` (the first unless told), which has the keyboard when the box opens; Escape
    /// picks the last one (of a box with one button too). A question whose first answer throws away
    /// what the user did names the safe answer as the default. Message thread only.
    int ask(BoxIcon icon, const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
            juce::Component* owner = nullptr, int default_button = 0);

    /// What happens when a box that waits for the user is asked for while a transaction is open on the
    /// calling thread: the box is logged at error level, then `handler` runs (tests make it a failure).
    /// The box is shown or answered all the same. An empty handler only logs. Returns the previous one.
    using TransactionBoxHandler = std::function<void(const BoxRequest&)>;
    TransactionBoxHandler set_transaction_box_handler(TransactionBoxHandler handler);

    /// For tests that run a program as a whole process: when the environment variable KV_BOX_ANSWERS
    /// holds "Title=Button" pairs separated by ";", no box is shown from now on: every box is written
    /// to the log, and a box whose title is not listed there takes its first button. Does nothing
    /// when the variable is unset or empty. Called by the programs' entry points.
    void answer_boxes_from_environment();

    /// Test helper: answers and records every box while it lives, then puts the previous responder back.
    class ScopedBoxResponder
    {
    public:
        /// Answers every question with `answer` (which may look at the request).
        explicit ScopedBoxResponder(std::function<int(const BoxRequest&)> answer);
        /// Answers every question with the button index `answer` (0: the first button).
        explicit ScopedBoxResponder(int answer = 0);
        ~ScopedBoxResponder();

        /// Every box asked for so far, oldest first.
        std::vector<BoxRequest> requests() const;
        /// Forgets the recorded boxes.
        void clear();

    private:
        mutable std::mutex mutex;
        std::vector<BoxRequest> recorded;
        std::function<int(const BoxRequest&)> answer;
        BoxResponder previous;

        JUCE_DECLARE_NON_COPYABLE(ScopedBoxResponder)
    };
}
