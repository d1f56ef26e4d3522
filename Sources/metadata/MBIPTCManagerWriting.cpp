// Putting the record built by MBIPTCManager into the file.
#include "metadata/MBIPTCManager.h"

#include "core/Thread.h"
#include "metadata/IPTCJpegWriter.h"
#include "metadata/MBMetadata.h"
#include "platform/linux/File.h"

#include <cstdio>
#include <new>

namespace orvel {

namespace {

// With a wait after each failed try, 40 times 0.25 adds up to 10 before the backup is left where
// it is. The calling thread is held up for that time.
constexpr int backupEraseAttempts = 40;
constexpr double backupEraseWait = 0.25;

} // namespace

// Only the letters A to Z are lowered, so "a.JPG" passes; "a.jpeg" does not, nor does a name
// without a dot.
bool MBIPTCManager::isJpegPath(const String& path)
{
    std::string text = path.asCString();
    size_t dot = text.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return extension == "jpg";
}

namespace {

void eraseBackup(const String& backup)
{
    for (int attempt = 0; attempt < backupEraseAttempts; ++attempt) {
        if (File::erase(backup) || !File::exists(backup))
            return;
        Thread::sleep(backupEraseWait);
    }
}

bool startsWithSOI(const Data& bytes) { return bytes.size() >= 2 && bytes.bytes()[0] == 0xFF && bytes.bytes()[1] == 0xD8; }

} // namespace

// The reference taken here is given back in the destructor, so the metadata lives as long as the
// manager.
MBIPTCManager::MBIPTCManager(String path, MBMetadata* metadata) : m_path(path), m_metadata(metadata)
{
    if (m_metadata)
        m_metadata->retain();
}

MBIPTCManager::~MBIPTCManager()
{
    if (m_metadata)
        m_metadata->release();
}

// "photo.jpg" gives "photo_TempBackup.jpg" in the same folder.
String MBIPTCManager::backupPathFor(const String& path)
{
    String backup = path.withoutPathExtension();
    backup += "_TempBackup.jpg";
    return backup;
}

bool MBIPTCManager::writeIPTC(bool withBackup)
{
    // No metadata or no IPTC field means nothing to write, which counts as success and leaves the
    // file alone.
    if (!generateIPTC(m_metadata))
        return true;
    return writeIPTCMetadata(m_path, withBackup);
}

void MBIPTCManager::emptyFileBuffers()
{
    m_saved.setSize(0);
    m_input.setSize(0);
    m_output.setSize(0);
}

bool MBIPTCManager::readWholeFile(const String& path)
{
    File file;
    if (!file.open(path, FileReadOnly, false, false))
        return false;
    long long size = file.size();
    if (size <= 0)
        return false;
    m_saved.setSize(size);
    // The size is compared again in case the buffer could not grow; a short read fails too.
    if (m_saved.size() != size || file.read(m_saved.bytes(), size) != size)
        return false;
    // `m_saved` stays as the bytes for the backup, while `m_input` is the stream that the search
    // and the rewrite move through.
    m_input.assign(m_saved.bytes(), size);
    m_output.setSize(0);
    return m_input.size() == size;
}

bool MBIPTCManager::findOldPhotoshopBlock(std::vector<uint8_t>& block)
{
    block.clear();
    m_input.setPosition(0, StreamFromStart);
    int length = iptcJPegSeekToPS3(&m_input, nullptr, 0);
    if (length <= 0 || size_t(length) > IPTCJpeg::workBufferSize)
        return false;
    m_input.setPosition(4, StreamFromCurrent);
    block.resize(size_t(length));
    if (m_input.read(block.data(), length) != length) {
        block.clear();
        return false;
    }
    return true;
}

// Builds the new file in `m_output` without touching the one on disk. `canRewrite` uses it as a
// trial run, `writeIPTCMetadata` as its first step.
bool MBIPTCManager::buildRewrittenFile(const String& path)
{
    if (!isJpegPath(path) || !readWholeFile(path))
        return false;
    try {
        // A file that does not even start like a JPEG file is not rewritten as one.
        if (!startsWithSOI(m_input)) {
            emptyFileBuffers();
            return false;
        }
        std::vector<uint8_t> oldBlock, newBlock;
        // The result is not needed: when no block is found `oldBlock` is empty, and the new block
        // is built from the IPTC record alone.
        findOldPhotoshopBlock(oldBlock);
        if (!IPTCJpeg::buildPhotoshopBlock(oldBlock.data(), oldBlock.size(), m_record.bytes(), size_t(m_record.size()), newBlock)) {
            emptyFileBuffers();
            return false;
        }
        // The search for the old block moved the input, and the rewrite has to copy from the
        // start.
        m_input.setPosition(0, StreamFromStart);
        m_output.setSize(0);
        m_output.setPosition(0, StreamFromStart);
        if (iptcJPegSaveWithPS3(&m_input, &m_output, newBlock.data(), unsigned(newBlock.size())) < 0) {
            emptyFileBuffers();
            return false;
        }
        // The position after the last write is the length of the new file; anything beyond it is
        // cut off.
        m_output.setSize(m_output.position());
        return true;
    } catch (const std::bad_alloc&) {
        emptyFileBuffers();
        return false;
    }
}

// Tests against `m_record` as it stands, then drops the buffers, so a later write reads the file
// afresh.
bool MBIPTCManager::canRewrite(String path)
{
    bool sound = buildRewrittenFile(path);
    emptyFileBuffers();
    return sound;
}

bool MBIPTCManager::writeIPTCMetadata(String path, bool withBackup)
{
    if (!buildRewrittenFile(path))
        return false;
    String backup = backupPathFor(path);
    std::string error;
    // A backup that cannot be written stops everything here, before the original is replaced.
    if (withBackup && !File::writeWholeFile(backup, m_saved.bytes(), m_saved.size(), &error)) {
        std::printf("%s\n", error.c_str());
        return false;
    }
    // The new file is written beside the old one and renamed over it: the original stays
    // whole until the new file is complete on disk.
    bool written = File::writeWholeFile(path, m_output.bytes(), m_output.size(), &error);
    if (!written)
        std::printf("%s\n", error.c_str());
    // Erased after a failed write as well, since the original is then still in place.
    if (withBackup)
        eraseBackup(backup);
    return written;
}

} // namespace orvel
