// error_double.h: a recording double of the core's upward services.
//
// While an ErrorServiceDouble lives, every error box is recorded (title, text,
// fatal) instead of shown, every command posted to the frame is recorded, and
// string-table lookups are served from the double's own map. The services that
// were installed before are put back when it goes; doubles may nest.
#pragma once

#include <map>
#include <string>
#include <vector>

class ErrorServiceDouble {
public:
    struct Box {
        std::string title;
        std::string text;
        bool fatal = false;
    };

    ErrorServiceDouble();
    ~ErrorServiceDouble();
    ErrorServiceDouble(const ErrorServiceDouble&) = delete;
    ErrorServiceDouble& operator=(const ErrorServiceDouble&) = delete;

    // Every box shown, oldest first.
    const std::vector<Box>& boxes() const { return boxes_; }
    // Just the texts of the boxes, oldest first.
    std::vector<std::string> texts() const;
    // Every WM_COMMAND posted to the frame, oldest first.
    const std::vector<unsigned>& commands() const { return commands_; }

    // Serves `text` for string-table id `id`; ids without a text are missing.
    void set_string(unsigned id, std::string text) { strings_[id] = std::move(text); }
    // Forgets the recorded boxes and commands (the strings stay).
    void clear();

private:
    static void record_box(const char* title, const char* text, bool fatal);
    static int serve_string(unsigned id, char* buffer, int size);
    static void record_command(unsigned command);

    std::vector<Box> boxes_;
    std::vector<unsigned> commands_;
    std::map<unsigned, std::string> strings_;

    ErrorServiceDouble* previous_double_;
    void (*previous_box_)(const char*, const char*, bool);
    int (*previous_strings_)(unsigned, char*, int);
    void (*previous_commands_)(unsigned);
};
