/*
 * Swaps two functions of libjpeg's memory manager so that selected components keep one DC
 * coefficient per block between accesses. `install` saves the original functions and puts
 * `request` and `access` in their place; both find the store again through `client_data`.
 * `request` either creates an `Array` and hands out its address as an opaque handle, or forwards
 * the call. `access` recognises those handles through `ours`, writes the previous strip's DC
 * values back and rebuilds whole blocks for the rows asked for.
 */
#include "platform/linux/JPEGDCCoefficientStore.h"

#include <algorithm>
#include <new>

#include <jerror.h>

namespace orvel {

namespace {

// Rounds up to a multiple, as libjpeg pads its arrays to whole iMCUs: 13 blocks at a factor of 2
// give (13 + 1) / 2 * 2 = 14. A factor below 1 counts as 1, which avoids a division by zero.
JDIMENSION roundedUp(JDIMENSION value, int multiple)
{
    JDIMENSION step = JDIMENSION(std::max(multiple, 1));
    return (value + step - 1) / step * step;
}

} // namespace

void JPEGDCCoefficientStore::install(j_decompress_ptr info, const std::bitset<256>& dcOnlyIDs)
{
    m_info = info;
    m_dcOnly = dcOnlyIDs;
    m_requests = 0;
    m_arrays.clear();
    // The originals must be saved before they are replaced: every call that is not for this store
    // is forwarded to them.
    m_request = info->mem->request_virt_barray;
    m_access = info->mem->access_virt_barray;
    info->mem->request_virt_barray = request;
    info->mem->access_virt_barray = access;
    // The replaced functions receive nothing but the libjpeg object, so `client_data` belongs to
    // the store as long as they are installed.
    info->client_data = this;
}

// With 100 x 75 blocks, factors of 2 and 8-byte pointers, 100 x 76 = 7600 blocks take 972800 bytes
// whole. DC only they take 15200 plus a strip of 100 * 2 * 136 = 27200, together 42400.
int64_t JPEGDCCoefficientStore::bytesFor(const jpeg_component_info& component, bool dcOnly)
{
    int64_t blocksPerRow = roundedUp(component.width_in_blocks, component.h_samp_factor);
    int64_t blocks = blocksPerRow * roundedUp(component.height_in_blocks, component.v_samp_factor);
    if (!dcOnly)
        return blocks * int64_t(sizeof(JBLOCK));
    // A strip is a row of iMCUs: as many block rows as the vertical sampling factor.
    int64_t strip = blocksPerRow * component.v_samp_factor * int64_t(sizeof(JBLOCK) + sizeof(JBLOCKROW));
    return blocks * int64_t(sizeof(JCOEF)) + strip;
}

JPEGDCCoefficientStore& JPEGDCCoefficientStore::of(j_common_ptr info)
{
    return *static_cast<JPEGDCCoefficientStore*>(info->client_data);
}

jvirt_barray_ptr JPEGDCCoefficientStore::request(j_common_ptr info, int pool, boolean preZero, JDIMENSION blocksPerRow,
    JDIMENSION rows, JDIMENSION maxAccess)
{
    JPEGDCCoefficientStore& self = of(info);
    // Counted for forwarded requests too, so that the index stays equal to the component's
    // position.
    int index = self.m_requests++;
    j_decompress_ptr decompress = self.m_info;
    // Only an array that is plainly the next component's whole image is taken.
    if (index < decompress->num_components) {
        const jpeg_component_info& component = decompress->comp_info[index];
        bool matches = blocksPerRow == roundedUp(component.width_in_blocks, component.h_samp_factor)
            && rows == roundedUp(component.height_in_blocks, component.v_samp_factor);
        if (matches && self.m_dcOnly.test(size_t(component.component_id & 0xFF))) {
            bool allocated = true;
            try {
                auto array = std::make_unique<Array>();
                array->blocksPerRow = blocksPerRow;
                array->rows = rows;
                array->dc.assign(size_t(blocksPerRow) * rows, 0);
                self.m_arrays.push_back(std::move(array));
            } catch (const std::bad_alloc&) {
                allocated = false;
            }
            // Raised after the handler has ended, because `error_exit` does not return and may
            // jump out of this function.
            if (!allocated)
                ERREXIT1(info, JERR_OUT_OF_MEMORY, 100);
            // libjpeg only passes this pointer back. The array is held by `unique_ptr`, so its
            // address stays the same when `m_arrays` grows.
            return reinterpret_cast<jvirt_barray_ptr>(self.m_arrays.back().get());
        }
    }
    return self.m_request(info, pool, preZero, blocksPerRow, rows, maxAccess);
}

JPEGDCCoefficientStore::Array* JPEGDCCoefficientStore::ours(jvirt_barray_ptr pointer) const
{
    for (const std::unique_ptr<Array>& array : m_arrays)
        if (reinterpret_cast<jvirt_barray_ptr>(array.get()) == pointer)
            return array.get();
    return nullptr;
}

JBLOCKARRAY JPEGDCCoefficientStore::access(j_common_ptr info, jvirt_barray_ptr pointer, JDIMENSION start,
    JDIMENSION count, boolean writable)
{
    JPEGDCCoefficientStore& self = of(info);
    Array* array = self.ours(pointer);
    if (!array)
        return self.m_access(info, pointer, start, count, writable);
    // Subtracting after the check of `start` cannot wrap, whereas `start + count` could. With 76
    // rows, start 74 and count 2 pass, count 3 does not.
    if (count == 0 || start > array->rows || count > array->rows - start)
        ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
    if (start != array->stripStart || count != array->stripCount) {
        // Must come before `loadStrip`, which overwrites the same buffer. It also clears
        // `stripWritten`, so the flag then speaks for the new strip alone.
        self.keepStrip(*array);
        bool allocated = true;
        try {
            self.loadStrip(*array, start, count);
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
        if (!allocated)
            ERREXIT1(info, JERR_OUT_OF_MEMORY, 101);
    }
    // A later read-only access to the same strip must not drop the mark of an earlier write.
    array->stripWritten = array->stripWritten || writable;
    return array->stripRows.data();
}

void JPEGDCCoefficientStore::keepStrip(Array& array)
{
    if (!array.stripWritten)
        return;
    for (JDIMENSION row = 0; row < array.stripCount; ++row) {
        const JBLOCK* blocks = array.stripRows[row];
        JCOEF* dc = array.dc.data() + size_t(array.stripStart + row) * array.blocksPerRow;
        for (JDIMENSION block = 0; block < array.blocksPerRow; ++block)
            dc[block] = blocks[block][0];
    }
    array.stripWritten = false;
}

// The AC coefficients of a strip are never read back (the 1x1 inverse DCT takes only DC), so
// whatever a bogus scan left in them may stay: the strip is zeroed only when it grows.
void JPEGDCCoefficientStore::loadStrip(Array& array, JDIMENSION start, JDIMENSION count)
{
    size_t coefficients = size_t(count) * array.blocksPerRow * DCTSIZE2;
    if (array.strip.size() < coefficients)
        array.strip.assign(coefficients, 0);
    // The row pointers are set anew on each load, since growing the strip may have moved its
    // storage.
    array.stripRows.resize(count);
    for (JDIMENSION row = 0; row < count; ++row) {
        auto* blocksOfRow = reinterpret_cast<JBLOCKROW>(array.strip.data() + size_t(row) * array.blocksPerRow * DCTSIZE2);
        array.stripRows[row] = blocksOfRow;
        const JCOEF* dc = array.dc.data() + size_t(start + row) * array.blocksPerRow;
        for (JDIMENSION block = 0; block < array.blocksPerRow; ++block)
            blocksOfRow[block][0] = dc[block];
    }
    array.stripStart = start;
    array.stripCount = count;
}

} // namespace orvel
