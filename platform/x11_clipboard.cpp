// x11_clipboard.cpp: the CLIPBOARD selection owner and reader, after the
// ICCCM's rules: ownership taken with a real server time; TARGETS, TIMESTAMP
// and the offered formats answered on the requestor's property; content
// larger than one increment sent as INCR (the size first, then a chunk each
// time the requestor deletes the property, then an empty chunk); text read
// from another owner as UTF8_STRING, else STRING, increments included.
// Only the worker thread touches the display; the program's thread talks to
// it through the shared state under the mutex and a wake-up pipe.
#include "platform/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// Errors on our connection (a requestor's window gone mid-transfer) are
// expected and ignored. On any connection a window can vanish between a
// request and its answer; that is reported, never the end of the program
// (Xlib's own handler would exit). Other errors go to whoever handled them
// before.
std::atomic<Display*> g_our_display{nullptr};
// Set once, when the first clipboard is opened, and used from then on for errors that are not
// ours.
XErrorHandler g_previous_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error)
{
    // Tells our connection from the others by its display pointer, which Open stores and the
    // destructor clears.
    if (display == g_our_display.load())
        return 0;
    if (error->error_code == BadWindow) {
        std::fprintf(stderr, "VORLAN III: an X request (code %d) named a window that has gone.\n",
                     static_cast<int>(error->request_code));
        return 0;
    }
    return g_previous_handler ? g_previous_handler(display, error) : 0;
}

// UTF-8 as Latin-1, for clients that ask for STRING; other characters become "?".
std::string latin1_of(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            // Joins five bits of the first byte and six of the second: C3 A9 gives 0xE9, which
            // fits Latin-1, while C5 91 gives 0x151 and becomes "?".
            const unsigned value = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            out += value < 0x100 ? static_cast<char>(value) : '?';
            i += 2;
        } else {
            // A longer sequence gives a single "?": its first byte is replaced here and the
            // continuation bytes are skipped, so E2 82 AC does not become three marks. A two-byte
            // sequence cut off at the end of the string also lands here.
            out += '?';
            ++i;
            while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return out;
}

std::string utf8_of_latin1(const std::string& latin1)
{
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The reverse split: 0xE9 has the top bits 11 and the low six bits 0x29, giving C3 A9.
            // Two bytes are enough for any Latin-1 character.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// One answer still being sent in increments.
struct Transfer {
    ::Window requestor;
    // Together with the requestor this identifies the transfer, since one window may fetch several
    // properties at once.
    Atom property;
    Atom type;
    // Shared, so that a new offer can replace the clipboard's content while an old transfer goes
    // on sending the bytes it began with.
    std::shared_ptr<const std::vector<unsigned char>> data;
    std::size_t offset = 0;
    // Renewed with each chunk; a transfer that rests too long is dropped.
    std::chrono::steady_clock::time_point last_step;
};

} // namespace

struct X11Clipboard::Impl {
    Display* display = nullptr;
    ::Window window = 0;
    // The read end comes first and the write end second; the worker polls the read end together
    // with the display.
    int wake[2] = {-1, -1};
    std::thread worker;

    Atom clipboard = 0, targets = 0, timestamp = 0, incr = 0, utf8 = 0, text_atom = 0, text_plain_utf8 = 0,
         text_plain = 0, image_png = 0, transfer_property = 0, stamp_property = 0;

    // Shared with the program's thread.
    std::mutex mutex;
    // Signalled when offers_done or read_done moves on; offer and text wait on it.
    std::condition_variable changed;
    bool quit = false;
    // Holds one offer; a newer one replaces an older one that the worker has not yet taken.
    std::optional<ClipboardOffer> pending_offer;
    unsigned offers_done = 0; // counts offers the worker has dealt with
    // Reads are numbered: the asker keeps its number and waits until read_done reaches it, so one
    // answer can serve several askers.
    unsigned read_asked = 0;  // counts text reads asked for
    unsigned read_done = 0;   // and answered
    std::optional<std::string> read_answer;
    // Atomic because owns and answer read it without taking the mutex.
    std::atomic<bool> owned{false};
    std::optional<std::string> owned_text; // what we offer, for reads while we own it

    // The worker's own.
    std::shared_ptr<const std::vector<unsigned char>> text_bytes, latin1_bytes, png_bytes;
    // The server time at which we took the selection; requests dated earlier were meant for a
    // previous owner.
    Time owned_since = CurrentTime;
    std::vector<Transfer> transfers;
    // Utf8 and String wait for the owner's reply to that format, Increments for the next chunk of
    // a large one. In Idle a late reply is ignored.
    enum class Reading { Idle, Utf8, String, Increments } reading = Reading::Idle;
    std::string incoming;
    // The highest read number that the present read answers.
    unsigned reading_for = 0;

    void wake_worker()
    {
        const char byte = 1;
        // The pipe does not block. If it is full the write fails, but then bytes are already
        // waiting and the worker wakes anyway.
        [[maybe_unused]] const ssize_t n = ::write(wake[1], &byte, 1);
    }

    // A server time for taking ownership: the time of a property change of ours.
    Time server_time()
    {
        // Appending nothing leaves the property as it was, yet the server still reports a change,
        // and that event carries its time.
        XChangeProperty(display, window, stamp_property, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent event;
        // Waits for just this event and leaves the others in the queue, so requests that arrive
        // meanwhile are handled later by run.
        XIfEvent(
            display, &event,
            [](Display*, XEvent* e, XPointer arg) -> Bool {
                auto* self = reinterpret_cast<Impl*>(arg);
                return e->type == PropertyNotify && e->xproperty.window == self->window &&
                       e->xproperty.atom == self->stamp_property;
            },
            reinterpret_cast<XPointer>(this));
        return event.xproperty.time;
    }

    void take_ownership(const ClipboardOffer& content)
    {
        // All formats are dropped first; otherwise an offer of an image alone would still hand out
        // the previous text.
        text_bytes.reset();
        latin1_bytes.reset();
        png_bytes.reset();
        if (content.text) {
            text_bytes =
                std::make_shared<std::vector<unsigned char>>(content.text->begin(), content.text->end());
            const std::string latin = latin1_of(*content.text);
            latin1_bytes = std::make_shared<std::vector<unsigned char>>(latin.begin(), latin.end());
        }
        if (content.png)
            png_bytes =
                std::make_shared<std::vector<unsigned char>>(content.png->begin(), content.png->end());
        owned_since = server_time();
        XSetSelectionOwner(display, clipboard, window, owned_since);
        // XSetSelectionOwner reports no failure, so the server is asked who owns the selection
        // now.
        const bool ours = XGetSelectionOwner(display, clipboard) == window;
        // The mutex is taken after the server round trips, so the program's thread is not held up
        // by them.
        std::lock_guard lock(mutex);
        owned = ours;
        owned_text = ours ? content.text : std::nullopt;
    }

    // With format 32 Xlib reads the data as an array of C longs whatever their size, which is why
    // callers pass Atom and long values. The count is in items, not bytes.
    void send_property(::Window requestor, Atom property, Atom type, int format, const void* data, int count)
    {
        XChangeProperty(display, requestor, property, type, format, PropModeReplace,
                        static_cast<const unsigned char*>(data), count);
    }

    // Answers one request; the property is None when the target is refused.
    Atom answer(const XSelectionRequestEvent& request)
    {
        // Old clients may name no property; by convention the target's name then serves as one.
        const Atom property = request.property == None ? request.target : request.property;
        // A request without a time of its own is taken as current.
        const bool current = request.time == CurrentTime || request.time >= owned_since;
        if (!owned || request.selection != clipboard || !current)
            return None;
        const Atom target = request.target;
        if (target == targets) {
            std::vector<Atom> list{targets, timestamp};
            // Lists what is really held: an offer of text alone gives seven entries, the two
            // general ones and five names for text.
            if (text_bytes)
                list.insert(list.end(), {utf8, text_plain_utf8, text_atom, XA_STRING, text_plain});
            if (png_bytes)
                list.push_back(image_png);
            send_property(request.requestor, property, XA_ATOM, 32, list.data(),
                          static_cast<int>(list.size()));
            return property;
        }
        if (target == timestamp) {
            const long stamp = static_cast<long>(owned_since);
            send_property(request.requestor, property, XA_INTEGER, 32, &stamp, 1);
            return property;
        }
        std::shared_ptr<const std::vector<unsigned char>> data;
        Atom type = target;
        if ((target == utf8 || target == text_plain_utf8 || target == text_atom) && text_bytes) {
            data = text_bytes;
            // TEXT lets the owner choose the encoding, so the reply must name the type really
            // sent, here UTF8_STRING.
            type = target == text_atom ? utf8 : target;
        } else if ((target == XA_STRING || target == text_plain) && latin1_bytes) {
            // Plain text without a named character set is given as Latin-1, the same bytes as
            // STRING.
            data = latin1_bytes;
        } else if (target == image_png && png_bytes) {
            data = png_bytes;
        } else {
            return None;
        }
        if (data->size() <= kIncrementBytes) {
            send_property(request.requestor, property, type, 8, data->data(), static_cast<int>(data->size()));
            return property;
        }
        // Too large for one property: the size now, the bytes as the requestor takes them.
        XSelectInput(display, request.requestor, PropertyChangeMask);
        // Changes to the requestor's property are already being watched before the size goes out,
        // so its first deletion cannot be missed.
        const long size = static_cast<long>(data->size());
        send_property(request.requestor, property, incr, 32, &size, 1);
        // No bytes have gone yet; the offset stays 0 until the requestor deletes the size and
        // step_transfer sends the first chunk.
        transfers.push_back(
            Transfer{request.requestor, property, type, data, 0, std::chrono::steady_clock::now()});
        return property;
    }

    void serve(const XSelectionRequestEvent& request)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = request.display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // The data is put on the property before the reply is sent, since the requestor reads it
        // as soon as it is notified. None tells it that the request was refused.
        reply.xselection.property = answer(request);
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    }

    // The requestor took a chunk (deleted the property): the next one, or the end.
    void step_transfer(const XPropertyEvent& event)
    {
        for (auto it = transfers.begin(); it != transfers.end(); ++it) {
            if (it->requestor != event.window || it->property != event.atom)
                continue;
            const std::size_t left = it->data->size() - std::min(it->offset, it->data->size());
            // Content of two and a half increments goes out as one, one and a half; the next
            // deletion finds nothing left and sends the empty chunk that marks the end.
            const std::size_t chunk = std::min(left, kIncrementBytes);
            send_property(it->requestor, it->property, it->type, 8, it->data->data() + it->offset,
                          static_cast<int>(chunk));
            it->offset += chunk;
            it->last_step = std::chrono::steady_clock::now();
            if (chunk == 0) { // the empty chunk that ends it has gone
                // Copied out because erasing the entry makes the iterator unusable. The entry is
                // gone before finish_with looks for other transfers.
                const ::Window requestor = it->requestor;
                transfers.erase(it);
                finish_with(requestor);
            }
            return;
        }
    }

    void finish_with(::Window requestor)
    {
        // Another transfer to the same window still needs its deletion events, so watching stops
        // with the last one.
        for (const Transfer& t : transfers)
            if (t.requestor == requestor)
                return;
        XSelectInput(display, requestor, NoEventMask);
    }

    void drop_stalled_transfers()
    {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = transfers.begin(); it != transfers.end();) {
            // A requestor that died or lost interest deletes nothing more, and its entry would
            // otherwise keep the data alive. Ten seconds are counted from the last chunk, not from
            // the start.
            if (now - it->last_step > std::chrono::seconds(10)) {
                const ::Window requestor = it->requestor;
                it = transfers.erase(it);
                finish_with(requestor);
            } else {
                ++it;
            }
        }
    }

    // Ends the present read, with nothing for a failed one. The text is taken by value because
    // callers may pass incoming, which is cleared here.
    void answer_read(std::optional<std::string> text)
    {
        reading = Reading::Idle;
        incoming.clear();
        std::lock_guard lock(mutex);
        // An answer counts once for its number; moving read_done up to it releases everyone who
        // asked with that number or a lower one.
        if (reading_for > read_done) {
            read_done = reading_for;
            read_answer = std::move(text);
        }
        changed.notify_all();
    }

    void start_read(Atom target)
    {
        // Anything left from an abandoned read is removed first, so that it cannot be taken for
        // the new answer.
        XDeleteProperty(display, window, transfer_property);
        XConvertSelection(display, clipboard, target, transfer_property, window, CurrentTime);
        reading = target == utf8 ? Reading::Utf8 : Reading::String;
    }

    // Takes the property's bytes (deleting it); its type in `type`.
    std::optional<std::string> take_property(Atom* type)
    {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is in units of four bytes and large enough to take the property whole; True
        // deletes it once it is read, which also asks an incremental sender for the next chunk.
        if (XGetWindowProperty(display, window, transfer_property, 0, 0x1FFFFFFF, True, AnyPropertyType,
                               &actual, &format, &count, &after, &data) != Success) {
            return std::nullopt;
        }
        std::string bytes;
        // Text comes in format 8. An INCR size comes in format 32 and leaves bytes empty, but its
        // type still reaches the caller.
        if (data && format == 8)
            bytes.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
        *type = actual;
        // No type means that there was no property. That differs from an existing but empty one,
        // which ends an incremental transfer.
        return actual == None ? std::nullopt : std::optional<std::string>(bytes);
    }

    void selection_arrived(const XSelectionEvent& event)
    {
        // A reply after the read has ended, or during increments, belongs to nothing we are
        // waiting for.
        if (reading != Reading::Utf8 && reading != Reading::String)
            return;
        if (event.property == None) {
            if (reading == Reading::Utf8)
                start_read(XA_STRING); // an older owner may still give Latin-1
            else
                answer_read(std::nullopt);
            return;
        }
        Atom type = None;
        const std::optional<std::string> bytes = take_property(&type);
        // Tested before the bytes, because for INCR the property holds a size and not text.
        if (type == incr) {
            incoming.clear();
            reading = Reading::Increments; // deleting the property asked for the first chunk
            return;
        }
        if (!bytes)
            return answer_read(std::nullopt);
        // The type the owner really sent decides the conversion, not the one we asked for;
        // everything but STRING is taken as UTF-8.
        answer_read(type == XA_STRING ? utf8_of_latin1(*bytes) : *bytes);
    }

    void increment_arrived(const XPropertyEvent& event)
    {
        // New values on our own transfer property are chunks. Writes to the time stamp property
        // and chunks outside an incremental read are passed over.
        if (reading != Reading::Increments || event.window != window || event.atom != transfer_property ||
            event.state != PropertyNewValue)
            return;
        Atom type = None;
        const std::optional<std::string> bytes = take_property(&type);
        if (!bytes)
            return answer_read(std::nullopt);
        // The text is converted as a whole at the end, so the chunks are simply joined until then.
        if (bytes->empty())
            return answer_read(type == XA_STRING ? utf8_of_latin1(incoming) : incoming);
        incoming += *bytes;
    }

    void handle(XEvent& event)
    {
        switch (event.type) {
            case SelectionRequest: serve(event.xselectionrequest); break;
            case SelectionClear:
                if (event.xselectionclear.selection == clipboard) {
                    // Another program has taken the selection. The bytes stay in memory, but
                    // answer refuses requests while owned is false.
                    std::lock_guard lock(mutex);
                    owned = false;
                    owned_text.reset();
                }
                break;
            case SelectionNotify: selection_arrived(event.xselection); break;
            case PropertyNotify:
                // A deletion means that a requestor is ready for more from us; a new value means
                // that an owner has sent something to us.
                if (event.xproperty.state == PropertyDelete)
                    step_transfer(event.xproperty);
                else
                    increment_arrived(event.xproperty);
                break;
            default: break;
        }
    }

    // Each round takes orders from the program's thread, serves the events that have arrived,
    // drops stalled transfers and then sleeps until the display or the pipe has something.
    void run()
    {
        for (;;) {
            std::optional<ClipboardOffer> offer;
            bool begin_read = false;
            {
                std::lock_guard lock(mutex);
                if (quit)
                    return;
                // Orders are moved out under the mutex and carried out after it is released,
                // because the X calls may wait for the server.
                offer = std::move(pending_offer);
                pending_offer.reset();
                if (read_asked > reading_for) {
                    // Requests that piled up share one read: with read_asked at 3 and reading_for
                    // at 1, a single answer serves numbers 2 and 3.
                    reading_for = read_asked;
                    begin_read = true;
                }
            }
            if (offer) {
                take_ownership(*offer);
                std::lock_guard lock(mutex);
                // Counted even if ownership was not obtained, so that offer stops waiting either
                // way.
                ++offers_done;
                changed.notify_all();
            }
            if (begin_read)
                start_read(utf8);
            // The queue is emptied before sleeping, because poll sees just the socket and would
            // not wake for events Xlib has already read from it.
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                handle(event);
            }
            drop_stalled_transfers();
            // Requests still in Xlib's buffer must leave now, or the other side would wait for
            // them while we sleep. While transfers are open the sleep lasts at most a second, so
            // that stalled ones are noticed.
            XFlush(display);
            pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake[0], POLLIN, 0}};
            ::poll(fds, 2, transfers.empty() ? -1 : 1000);
            if (fds[1].revents & POLLIN) {
                char drain[64];
                // Reads until the pipe is empty, so several wake-ups cost one round; the pipe does
                // not block, which is what ends the loop.
                while (::read(wake[0], drain, sizeof drain) > 0) {}
            }
        }
    }
};

X11Clipboard::X11Clipboard(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<X11Clipboard> X11Clipboard::Open(const char* display_name, std::string* error)
{
    // Must come before other Xlib calls, since the connection is opened on this thread and then
    // used by the worker.
    XInitThreads();
    auto impl = std::make_unique<Impl>();
    impl->display = XOpenDisplay(display_name);
    if (!impl->display) {
        if (error)
            *error = "cannot open the X display";
        return nullptr;
    }
    // Non-blocking for both ends: the program's thread must not hang on a full pipe, nor the
    // worker on an empty one.
    if (::pipe2(impl->wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        XCloseDisplay(impl->display);
        if (error)
            *error = "cannot make a pipe";
        return nullptr;
    }
    Display* d = impl->display;
    static std::once_flag handler_once;
    // Done once per process. A second call would get our own handler back as the previous one, and
    // it would then call itself without end.
    std::call_once(handler_once, [] { g_previous_handler = XSetErrorHandler(on_x_error); });
    g_our_display = d;
    // The window is not mapped and so stays invisible; it exists to own the selection and to
    // receive properties.
    impl->window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    // Both server_time and incoming increments depend on property events of our own window.
    XSelectInput(d, impl->window, PropertyChangeMask);
    auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
    impl->clipboard = atom("CLIPBOARD");
    impl->targets = atom("TARGETS");
    impl->timestamp = atom("TIMESTAMP");
    impl->incr = atom("INCR");
    impl->utf8 = atom("UTF8_STRING");
    impl->text_atom = atom("TEXT");
    impl->text_plain_utf8 = atom("text/plain;charset=utf-8");
    impl->text_plain = atom("text/plain");
    impl->image_png = atom("image/png");
    impl->transfer_property = atom("VORLAN_SELECTION");
    impl->stamp_property = atom("VORLAN_TIMESTAMP");
    XFlush(d);
    // The Impl object stays at the same address when its unique_ptr is moved, so the worker can
    // keep this pointer. It starts last, when all atoms and the window are ready.
    Impl* raw = impl.get();
    impl->worker = std::thread([raw] { raw->run(); });
    return std::unique_ptr<X11Clipboard>(new X11Clipboard(std::move(impl)));
}

X11Clipboard::~X11Clipboard()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->quit = true;
    }
    // Without open transfers the worker sleeps with no time limit, so it must be woken to notice
    // quit.
    impl_->wake_worker();
    // The display and the pipe are closed after the join, because the worker uses both until it
    // returns.
    impl_->worker.join();
    g_our_display = nullptr;
    XDestroyWindow(impl_->display, impl_->window);
    XCloseDisplay(impl_->display);
    ::close(impl_->wake[0]);
    ::close(impl_->wake[1]);
}

void X11Clipboard::offer(ClipboardOffer content)
{
    // An offer with neither format is ignored and leaves the present selection as it is.
    if (!content.text && !content.png)
        return;
    std::unique_lock lock(impl_->mutex);
    impl_->pending_offer = std::move(content);
    const unsigned target = impl_->offers_done + 1;
    impl_->wake_worker();
    // Waiting releases the mutex, so the worker can take the offer. After a normal return owns and
    // text already reflect it; the two-second limit keeps a stuck server from freezing the
    // program.
    impl_->changed.wait_for(lock, std::chrono::seconds(2), [&] { return impl_->offers_done >= target; });
}

bool X11Clipboard::owns() const { return impl_->owned.load(); }

std::optional<std::string> X11Clipboard::text(int timeout_ms)
{
    std::unique_lock lock(impl_->mutex);
    // Our own text is returned without asking the server. If we offered just an image, the result
    // is empty.
    if (impl_->owned)
        return impl_->owned_text;
    const unsigned ticket = ++impl_->read_asked;
    impl_->wake_worker();
    // Giving up leaves the read running in the worker; its late answer is stored under its own
    // number and does not satisfy a later request with a higher one.
    if (!impl_->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                 [&] { return impl_->read_done >= ticket; }))
        return std::nullopt;
    return impl_->read_answer;
}

} // namespace platform
