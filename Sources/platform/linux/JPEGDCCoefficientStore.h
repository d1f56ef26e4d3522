#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include <cstdio>
#include <jpeglib.h>

namespace orvel {

// Stands in for libjpeg's whole-image coefficient arrays of a progressive decode for the
// components whose inverse DCT reads only DC coefficients (a 1x1 one, at an eighth): 2 bytes a
// block rather than 64 coefficients' 128. libjpeg asks for such an array as one that may live on
// backing store: each access gets a strip of whole blocks, valid until the next access of the
// same array, whose DC coefficients are kept when the next access comes. The other components'
// arrays stay libjpeg's.
class JPEGDCCoefficientStore {
public:
    JPEGDCCoefficientStore() = default;
    JPEGDCCoefficientStore(const JPEGDCCoefficientStore&) = delete;
    JPEGDCCoefficientStore& operator=(const JPEGDCCoefficientStore&) = delete;

    // Takes the arrays of the components with these identifiers; between jpeg_read_header and
    // jpeg_start_decompress. `info` keeps using the store, which must outlive its decode.
    void install(j_decompress_ptr info, const std::bitset<256>& dcOnlyIDs);

    // The working memory of a component's coefficients in a multi-scan decode: libjpeg's whole
    // array, or this store's DC coefficients and strip.
    static int64_t bytesFor(const jpeg_component_info& component, bool dcOnly);

private:
    struct Array {
        JDIMENSION blocksPerRow { 0 };
        JDIMENSION rows { 0 };
        std::vector<JCOEF> dc;
        // Whole blocks, DCTSIZE2 coefficients each.
        std::vector<JCOEF> strip;
        std::vector<JBLOCKROW> stripRows;
        JDIMENSION stripStart { 0 };
        JDIMENSION stripCount { 0 };
        bool stripWritten { false };
    };

    static JPEGDCCoefficientStore& of(j_common_ptr info);
    static jvirt_barray_ptr request(j_common_ptr info, int pool, boolean preZero, JDIMENSION blocksPerRow,
        JDIMENSION rows, JDIMENSION maxAccess);
    static JBLOCKARRAY access(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION start, JDIMENSION count,
        boolean writable);
    Array* ours(jvirt_barray_ptr array) const;
    void keepStrip(Array& array);
    void loadStrip(Array& array, JDIMENSION start, JDIMENSION count);

    j_decompress_ptr m_info { nullptr };
    std::bitset<256> m_dcOnly;
    // Arrays are asked for in component order.
    int m_requests { 0 };
    std::vector<std::unique_ptr<Array>> m_arrays;
    jvirt_barray_ptr (*m_request)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION) { nullptr };
    JBLOCKARRAY (*m_access)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean) { nullptr };
};

} // namespace orvel
