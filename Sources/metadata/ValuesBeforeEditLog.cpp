#include "metadata/ValuesBeforeEditLog.h"

#include "core/FileSystemPath.h"
#include "core/SafeFileWriter.h"
#include "metadata/JournalBytes.h"
#include "platform/linux/File.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <zlib.h>

namespace orvel {

namespace {

constexpr char magic[4] = { 'Q', 'F', 'V', 'B' };
constexpr uint32_t formatVersion = 1;
// Before each note: this mark, the length of the note's bytes and their CRC-32.
constexpr char noteMark[4] = { 'V', 'B', 'N', 'T' };
constexpr size_t frameBytes = 12;
// A note holds a rating or the words of one step: far below these.
constexpr uint64_t mostNoteBytes = 1 << 20;
constexpr uint64_t mostWords = 4096;
constexpr long long largestLog = 1LL << 30;
// The log is written again without the dropped notes once they take this much and more than
// the notes kept.
constexpr size_t rewriteFrom = 256 * 1024;

using Key = std::tuple<std::string, int, int>;

Key keyOf(const ValuesBeforeEditLog::Note& note)
{
    return { note.mark.asCString(), int(note.holder), note.list };
}

uint32_t checksumOf(std::string_view bytes)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

// The note whose frame starts at `at`, its frame's length in `length`; none when it does not read whole.
std::optional<ValuesBeforeEditLog::Note> noteAt(std::string_view bytes, size_t at, size_t& length)
{
    JournalBytes::Reader frame(bytes.substr(at));
    uint64_t size = 0, checksum = 0;
    if (!frame.mark(noteMark) || !frame.number(size, 4) || !frame.number(checksum, 4) || size > mostNoteBytes
        || size > frame.left())
        return std::nullopt;
    std::string_view payload = bytes.substr(at + frameBytes, size_t(size));
    if (checksumOf(payload) != checksum)
        return std::nullopt;
    JournalBytes::Reader in(payload);
    ValuesBeforeEditLog::Note note;
    uint64_t holder = 0, list = 0, count = 0;
    if (!in.number(holder, 1) || holder > 1 || !in.number(list, 4) || !in.text(note.mark) || !in.number(count, 4)
        || count > mostWords)
        return std::nullopt;
    note.holder = holder ? ValuesBeforeEdit::Holder::File : ValuesBeforeEdit::Holder::Record;
    note.list = int(uint32_t(list));
    for (uint64_t index = 0; index < count; ++index) {
        note.words.emplace_back();
        if (!in.text(note.words.back()))
            return std::nullopt;
    }
    if (in.left() != 0 || note.mark.isEmpty())
        return std::nullopt;
    length = frameBytes + size_t(size);
    return note;
}

bool writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += size_t(written);
    }
    return true;
}

struct Log {
    std::mutex lock;
    String path;
    int fd { -1 };
    // Notes appended, and how many of them a finished sync has on the disk: a sync still
    // waiting for the disk counts for the notes before it only, and for no one until it ends.
    uint64_t appended { 0 };
    uint64_t durable { 0 };
    // Each note in the log that is still needed, in its form on disk.
    std::map<Key, std::string> live;
    size_t liveBytes { 0 };
    size_t droppedBytes { 0 };

    // Under the lock, as every function of the log.
    void closeFile()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    bool openForAppend()
    {
        if (fd >= 0)
            return true;
        fd = ::open(stringToPOSIX(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        struct stat facts {};
        if (::fstat(fd, &facts) == 0 && facts.st_size == 0 && !writeAll(fd, ValuesBeforeEditLog::header())) {
            closeFile();
            return false;
        }
        return true;
    }

    // The log made again of the notes still needed, in place of the old one as a whole.
    void rewrite()
    {
        // Should the new log not be made, the old one keeps these notes on the disk.
        if (fd >= 0 && durable < appended && ::fdatasync(fd) == 0)
            durable = appended;
        closeFile();
        droppedBytes = 0;
        if (live.empty()) {
            if (File::exists(path))
                File::erase(path);
            return;
        }
        std::string bytes = ValuesBeforeEditLog::header();
        for (const auto& [key, frame] : live)
            bytes += frame;
        SafeFileWriter writer(stringToPOSIX(path));
        if (!writer.open() || !writer.write(bytes.data(), bytes.size()) || !writer.commit()) {
            // The old log stays, dropped notes and all: they are only read to be passed over.
            std::printf("the notes of what edited files held cannot be written: %s\n", writer.error().c_str());
            std::fflush(stdout);
        }
    }
};

Log& theLog()
{
    static Log* kept = new Log;
    return *kept;
}

} // namespace

std::string ValuesBeforeEditLog::header()
{
    std::string out(magic, sizeof magic);
    JournalBytes::putNumber(out, formatVersion, 4);
    return out;
}

std::string ValuesBeforeEditLog::encode(const Note& note)
{
    std::string payload;
    JournalBytes::putNumber(payload, note.holder == ValuesBeforeEdit::Holder::File ? 1 : 0, 1);
    JournalBytes::putNumber(payload, uint32_t(note.list), 4);
    JournalBytes::putText(payload, note.mark);
    JournalBytes::putNumber(payload, note.words.size(), 4);
    for (const String& word : note.words)
        JournalBytes::putText(payload, word);
    std::string out(noteMark, sizeof noteMark);
    JournalBytes::putNumber(out, payload.size(), 4);
    JournalBytes::putNumber(out, checksumOf(payload), 4);
    return out + payload;
}

std::vector<ValuesBeforeEditLog::Note> ValuesBeforeEditLog::decode(std::string_view bytes)
{
    std::vector<Note> notes;
    JournalBytes::Reader start(bytes);
    uint64_t version = 0;
    // A log of another form is not guessed at; one whose header is damaged still has its notes.
    if (start.mark(magic) && (!start.number(version, 4) || version != formatVersion))
        return notes;
    const std::string_view mark(noteMark, sizeof noteMark);
    for (size_t at = bytes.find(mark); at != std::string_view::npos; at = bytes.find(mark, at)) {
        size_t length = 0;
        if (std::optional<Note> note = noteAt(bytes, at, length)) {
            notes.push_back(std::move(*note));
            at += length;
        } else {
            // A damaged note is passed over to the next mark that starts one whole.
            ++at;
        }
    }
    return notes;
}

void ValuesBeforeEditLog::open(const String& folder, const std::set<std::string>& stillUndone)
{
    std::vector<Note> given;
    {
        Log& log = theLog();
        std::lock_guard hold(log.lock);
        log.closeFile();
        log.live.clear();
        log.liveBytes = 0;
        log.droppedBytes = 0;
        log.path = folder;
        log.path.appendPathComponent(String(fileName));
        std::string bytes;
        if (File::exists(log.path)) {
            if (!JournalBytes::readWhole(log.path, largestLog, bytes)) {
                // Left as it is: a log that does not read now may read at the next start.
                std::printf("the notes of what edited files held in %s cannot be read\n", log.path.asCString().c_str());
                std::fflush(stdout);
                return;
            }
            for (Note& note : decode(bytes)) {
                if (!stillUndone.count(note.mark.asCString()))
                    continue;
                std::string frame = encode(note);
                if (log.live.emplace(keyOf(note), frame).second) {
                    log.liveBytes += frame.size();
                    given.push_back(std::move(note));
                }
            }
            log.rewrite();
        }
    }
    // Each list's notes by holder.
    std::map<std::pair<std::string, int>, std::map<ValuesBeforeEdit::Holder, const Note*>> byList;
    for (const Note& note : given)
        byList[{ note.mark.asCString(), note.list }][note.holder] = &note;
    for (const auto& [list, holders] : byList) {
        RetainedHandle<ValuesBeforeEdit> before = ValuesBeforeEdit::ofMark(String(list.first.c_str()));
        for (ValuesBeforeEdit::Holder holder : { ValuesBeforeEdit::Holder::Record, ValuesBeforeEdit::Holder::File }) {
            auto own = holders.find(holder);
            const Note* note = own != holders.end() ? own->second : holders.begin()->second;
            before->note(holder, list.second, note->words);
        }
    }
}

void ValuesBeforeEditLog::keep(const Note& note)
{
    Log& log = theLog();
    std::lock_guard hold(log.lock);
    Key key = keyOf(note);
    if (log.path.isEmpty() || log.live.count(key))
        return;
    std::string frame = encode(note);
    // A frame cut by a failed write is passed over when the log is read.
    if (!log.openForAppend() || !writeAll(log.fd, frame))
        return;
    log.live.emplace(std::move(key), frame);
    log.liveBytes += frame.size();
    ++log.appended;
}

void ValuesBeforeEditLog::drop(const std::set<std::string>& marks)
{
    Log& log = theLog();
    std::lock_guard hold(log.lock);
    for (const std::string& mark : marks) {
        auto note = log.live.lower_bound({ mark, INT_MIN, INT_MIN });
        while (note != log.live.end() && std::get<0>(note->first) == mark) {
            log.liveBytes -= note->second.size();
            log.droppedBytes += note->second.size();
            note = log.live.erase(note);
        }
    }
    if (log.droppedBytes >= rewriteFrom && log.droppedBytes > log.liveBytes)
        log.rewrite();
}

void ValuesBeforeEditLog::sync()
{
    Log& log = theLog();
    int own = -1;
    uint64_t target = 0;
    {
        std::lock_guard hold(log.lock);
        if (log.fd < 0 || log.durable >= log.appended || (own = ::dup(log.fd)) < 0)
            return;
        target = log.appended;
    }
    // The wait for the disk holds no one who notes meanwhile (the store's threads).
    bool synced = ::fdatasync(own) == 0;
    ::close(own);
    if (synced) {
        std::lock_guard hold(log.lock);
        log.durable = std::max(log.durable, target);
    }
}

void ValuesBeforeEditLog::close()
{
    Log& log = theLog();
    std::lock_guard hold(log.lock);
    log.closeFile();
    log.path = String();
    log.live.clear();
    log.liveBytes = 0;
    log.droppedBytes = 0;
}

} // namespace orvel
