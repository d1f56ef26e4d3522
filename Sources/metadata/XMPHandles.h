#pragma once

#include <exempi/xmp.h>
#include <string>

namespace orvel {

// Owners of the toolkit's handles, so that every return path frees them.

class XMPStringHandle {
public:
    XMPStringHandle() : m_string(xmp_string_new()) { }
    ~XMPStringHandle()
    {
        if (m_string)
            xmp_string_free(m_string);
    }
    XMPStringHandle(const XMPStringHandle&) = delete;
    XMPStringHandle& operator=(const XMPStringHandle&) = delete;

    explicit operator bool() const { return m_string != nullptr; }
    XmpStringPtr get() const { return m_string; }
    std::string text() const { return std::string(xmp_string_cstr(m_string), xmp_string_len(m_string)); }

private:
    XmpStringPtr m_string;
};

class XMPMetaHandle {
public:
    XMPMetaHandle() : m_meta(xmp_new_empty()) { }
    ~XMPMetaHandle()
    {
        if (m_meta)
            xmp_free(m_meta);
    }
    XMPMetaHandle(const XMPMetaHandle&) = delete;
    XMPMetaHandle& operator=(const XMPMetaHandle&) = delete;

    explicit operator bool() const { return m_meta != nullptr; }
    XmpPtr get() const { return m_meta; }

private:
    XmpPtr m_meta;
};

// A file handle of the toolkit, closed (when opened) and freed at the end of its scope.
class XMPFileHandle {
public:
    XMPFileHandle() : m_file(xmp_files_new()) { }
    ~XMPFileHandle()
    {
        if (!m_file)
            return;
        if (m_open)
            xmp_files_close(m_file, XMP_CLOSE_NOOPTION);
        xmp_files_free(m_file);
    }
    XMPFileHandle(const XMPFileHandle&) = delete;
    XMPFileHandle& operator=(const XMPFileHandle&) = delete;

    explicit operator bool() const { return m_file != nullptr; }
    XmpFilePtr get() const { return m_file; }
    void setOpen() { m_open = true; }
    // Closes now with the given options; false when the toolkit could not finish the file.
    bool close(XmpCloseFileOptions options)
    {
        if (!m_open)
            return false;
        m_open = false;
        return xmp_files_close(m_file, options);
    }

private:
    XmpFilePtr m_file;
    bool m_open { false };
};

} // namespace orvel
