#pragma once

// A picture that repeats the last one, written by us instead of the encoder: a non-reference P
// picture whose one slice skips every macroblock. The encoder spends milliseconds on an unchanged
// screen to say the same thing in a few bytes. The writer follows the encoder's own output (its
// parameter sets and reference slices) so the picture fits between two of its frames; whatever
// it does not understand makes it decline, and the encoder encodes as before.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace webrtc {

struct H264Sps {
  int id = 0;
  int profile_idc = 0;
  int log2_max_frame_num = 0;
  int pic_order_cnt_type = 0;
  int log2_max_poc_lsb = 0;  // pic_order_cnt_type 0 only
  bool frame_mbs_only = false;
  int width_mbs = 0;
  int height_mbs = 0;
  bool operator==(const H264Sps&) const = default;
};

struct H264Pps {
  int id = 0;
  int sps_id = 0;
  bool cabac = false;
  bool bottom_field_pic_order = false;
  int num_ref_idx_l0_default = 0;
  bool weighted_pred = false;
  bool deblocking_filter_control = false;
  bool redundant_pic_cnt = false;
  bool operator==(const H264Pps&) const = default;
};

struct H264SliceHeader {
  int nal_ref_idc = 0;
  bool idr = false;
  int slice_type = 0;
  int pps_id = 0;
  int frame_num = 0;
  int poc_lsb = 0;
  bool adaptive_marking = false;  // memory management operations follow
  bool operator==(const H264SliceHeader&) const = default;
};

// NAL unit payloads after the one-byte header, emulation prevention still in. Nothing for a
// unit that is malformed or uses what the writer does not handle (scaling lists, slice groups,
// pic_order_cnt_type 1).
std::optional<H264Sps> ParseH264Sps(const uint8_t* data, size_t size);
std::optional<H264Pps> ParseH264Pps(const uint8_t* data, size_t size);
// data starts at the NAL header byte.
std::optional<H264SliceHeader> ParseH264SliceHeader(const uint8_t* data, size_t size,
                                                    const H264Sps& sps, const H264Pps& pps);

// One thread at a time (the encoder's streaming thread).
class H264SkipPictureWriter {
 public:
  // Takes one access unit of the encoder's Annex B output, in order.
  void Observe(const uint8_t* data, size_t size);
  // The skip picture (Annex B) to follow what was observed, or empty when the writer is not
  // sure it would decode as a repeat of the last picture.
  std::vector<uint8_t> Write() const;

 private:
  void OnSlice(const uint8_t* nal, size_t size);

  std::map<int, H264Sps> sps_;
  std::map<int, H264Pps> pps_;
  // The last reference slice's header, and the POC lsb of the one before it in the same
  // sequence (the encoder's step).
  std::optional<H264SliceHeader> last_ref_;
  std::optional<int> previous_poc_lsb_;
  // A non-reference picture came after the last reference one.
  bool after_non_reference_ = false;
};

}  // namespace webrtc
