/*
 * Exercises three COM building blocks on their own: the length, terminator and null handling of a
 * BSTR, the clearing of a VARIANT that owns text, and the positions and return codes of an
 * in-memory IStream.
 */
#include "platform/com/bstr.h"
#include "platform/com/memory_stream.h"
#include "platform/com/variant.h"

#include <gtest/gtest.h>

namespace {

TEST(Bstr, KeepsLengthAndEmbeddedZeros) {
  BSTR text = SysAllocString(L"投屏 ok");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 5u);
  EXPECT_STREQ(text, L"投屏 ok");
  SysFreeString(text);
  const wchar_t with_zero[] = {L'a', 0, L'b'};
  BSTR raw = SysAllocStringLen(with_zero, 3);
  EXPECT_EQ(SysStringLen(raw), 3u);
  EXPECT_EQ(raw[2], L'b');
  EXPECT_EQ(raw[3], 0);
  SysFreeString(raw);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);
  // Adding one for the terminator would wrap this 32-bit count to 0, so null is expected instead
  // of a tiny block.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST(Variant, ClearFreesTextAndEmpties) {
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(L"tag");
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(v.byref, nullptr);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(MemoryStream, WritesSeeksAndReadsBack) {
  IStream* stream = nullptr;
  ASSERT_EQ(CreateMemoryStream(&stream), S_OK);
  ULONG count = 0;
  EXPECT_EQ(stream->Write("abcdef", 6, &count), S_OK);
  EXPECT_EQ(count, 6u);
  uint64_t at = 0;
  // Origin 2 counts from the end: 6 - 4 = 2. Four bytes are left, so asking for 8 gives S_FALSE
  // with a count of 4.
  EXPECT_EQ(stream->Seek(-4, 2, &at), S_OK);
  EXPECT_EQ(at, 2u);
  char buffer[8] = {};
  EXPECT_EQ(stream->Read(buffer, 8, &count), S_FALSE);
  EXPECT_EQ(count, 4u);
  EXPECT_STREQ(buffer, "cdef");
  EXPECT_EQ(stream->Seek(-1, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(stream->Seek(0, 7, nullptr), E_INVALIDARG);
  EXPECT_EQ(stream->Release(), 0u);
  EXPECT_EQ(CreateMemoryStream(nullptr), E_POINTER);
}

}  // namespace
