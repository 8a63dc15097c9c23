#include "webrtc/h264_skip_picture.h"

#include <algorithm>
#include <utility>

namespace webrtc {
namespace {

constexpr int kNalSlice = 1;
constexpr int kNalIdr = 5;
constexpr int kNalSps = 7;
constexpr int kNalPps = 8;

// The RBSP of a NAL unit: emulation prevention bytes removed.
std::vector<uint8_t> Unescape(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size);
  int zeros = 0;
  for (size_t i = 0; i < size; ++i) {
    if (zeros >= 2 && data[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = data[i] == 0 ? zeros + 1 : 0;
    out.push_back(data[i]);
  }
  return out;
}

// Reads bits of an RBSP; a read past the end marks the reader failed and yields zeros.
class BitReader {
 public:
  explicit BitReader(std::vector<uint8_t> rbsp) : rbsp_(std::move(rbsp)) {}
  uint32_t Bits(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      if (pos_ >= rbsp_.size() * 8) {
        failed_ = true;
        return 0;
      }
      value = (value << 1) | ((rbsp_[pos_ / 8] >> (7 - pos_ % 8)) & 1);
      ++pos_;
    }
    return value;
  }
  bool Flag() { return Bits(1) != 0; }
  uint32_t Ue() {
    int zeros = 0;
    while (!failed_ && Bits(1) == 0) {
      if (++zeros > 31) failed_ = true;
    }
    if (failed_) return 0;
    return ((1u << zeros) - 1) + Bits(zeros);
  }
  int32_t Se() {
    uint32_t code = Ue();
    return (code & 1) ? static_cast<int32_t>((code + 1) / 2) : -static_cast<int32_t>(code / 2);
  }
  bool failed() const { return failed_; }

 private:
  std::vector<uint8_t> rbsp_;
  size_t pos_ = 0;
  bool failed_ = false;
};

class BitWriter {
 public:
  void Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) Bit((value >> i) & 1);
  }
  void Ue(uint32_t value) {
    uint64_t code = static_cast<uint64_t>(value) + 1;
    int length = 0;
    while ((code >> length) > 1) ++length;
    Bits(0, length);
    for (int i = length; i >= 0; --i) Bit((code >> i) & 1);
  }
  // rbsp_trailing_bits, then the bytes.
  std::vector<uint8_t> Finish() {
    Bit(1);
    while (bits_ != 0) Bit(0);
    return std::move(bytes_);
  }

 private:
  void Bit(int bit) {
    current_ = static_cast<uint8_t>((current_ << 1) | bit);
    if (++bits_ == 8) {
      bytes_.push_back(current_);
      current_ = 0;
      bits_ = 0;
    }
  }
  std::vector<uint8_t> bytes_;
  uint8_t current_ = 0;
  int bits_ = 0;
};

bool HasChromaFormat(int profile_idc) {
  switch (profile_idc) {
    case 100:
    case 110:
    case 122:
    case 244:
    case 44:
    case 83:
    case 86:
    case 118:
    case 128:
    case 138:
    case 139:
    case 134:
    case 135:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<H264Sps> ParseH264Sps(const uint8_t* data, size_t size) {
  BitReader in(Unescape(data, size));
  H264Sps sps;
  sps.profile_idc = static_cast<int>(in.Bits(8));
  in.Bits(16);  // constraint flags, level
  sps.id = static_cast<int>(in.Ue());
  if (HasChromaFormat(sps.profile_idc)) {
    if (in.Ue() == 3) return std::nullopt;  // separate colour planes change the slice header
    in.Ue();                                // bit depths
    in.Ue();
    in.Bits(1);
    if (in.Flag()) return std::nullopt;  // scaling lists
  }
  uint32_t log2_max_frame_num = in.Ue() + 4;
  sps.pic_order_cnt_type = static_cast<int>(in.Ue());
  uint32_t log2_max_poc_lsb = 0;
  if (sps.pic_order_cnt_type == 0) {
    log2_max_poc_lsb = in.Ue() + 4;
  } else if (sps.pic_order_cnt_type != 2) {
    return std::nullopt;
  }
  in.Ue();     // max_num_ref_frames
  in.Bits(1);  // gaps_in_frame_num_value_allowed_flag
  uint32_t width_mbs = in.Ue() + 1;
  uint32_t height_map_units = in.Ue() + 1;
  sps.frame_mbs_only = in.Flag();
  if (in.failed() || sps.id > 31 || log2_max_frame_num > 16 || log2_max_poc_lsb > 16 ||
      width_mbs > 1024 || height_map_units > 1024) {
    return std::nullopt;
  }
  sps.log2_max_frame_num = static_cast<int>(log2_max_frame_num);
  sps.log2_max_poc_lsb = static_cast<int>(log2_max_poc_lsb);
  sps.width_mbs = static_cast<int>(width_mbs);
  sps.height_mbs = static_cast<int>(height_map_units * (sps.frame_mbs_only ? 1 : 2));
  return sps;
}

std::optional<H264Pps> ParseH264Pps(const uint8_t* data, size_t size) {
  BitReader in(Unescape(data, size));
  H264Pps pps;
  pps.id = static_cast<int>(in.Ue());
  pps.sps_id = static_cast<int>(in.Ue());
  pps.cabac = in.Flag();
  pps.bottom_field_pic_order = in.Flag();
  if (in.Ue() != 0) return std::nullopt;  // slice groups
  pps.num_ref_idx_l0_default = static_cast<int>(in.Ue()) + 1;
  in.Ue();  // l1
  pps.weighted_pred = in.Flag();
  in.Bits(2);  // weighted_bipred_idc
  in.Se();     // pic_init_qp, pic_init_qs, chroma_qp_index_offset
  in.Se();
  in.Se();
  pps.deblocking_filter_control = in.Flag();
  in.Bits(1);  // constrained_intra_pred_flag
  pps.redundant_pic_cnt = in.Flag();
  if (in.failed() || pps.id > 255 || pps.sps_id > 31) return std::nullopt;
  return pps;
}

std::optional<H264SliceHeader> ParseH264SliceHeader(const uint8_t* data, size_t size,
                                                    const H264Sps& sps, const H264Pps& pps) {
  if (size < 2) return std::nullopt;
  H264SliceHeader header;
  header.nal_ref_idc = (data[0] >> 5) & 3;
  header.idr = (data[0] & 0x1f) == kNalIdr;
  BitReader in(Unescape(data + 1, size - 1));
  in.Ue();  // first_mb_in_slice
  header.slice_type = static_cast<int>(in.Ue() % 5);
  header.pps_id = static_cast<int>(in.Ue());
  header.frame_num = static_cast<int>(in.Bits(sps.log2_max_frame_num));
  if (!sps.frame_mbs_only) return std::nullopt;
  if (header.idr) in.Ue();  // idr_pic_id
  if (sps.pic_order_cnt_type == 0) {
    header.poc_lsb = static_cast<int>(in.Bits(sps.log2_max_poc_lsb));
    if (pps.bottom_field_pic_order) in.Se();
  }
  if (pps.redundant_pic_cnt) in.Ue();
  const bool p_slice = header.slice_type == 0 || header.slice_type == 3;
  if (header.slice_type == 1) return std::nullopt;  // B
  if (p_slice) {
    if (in.Flag()) in.Ue();  // num_ref_idx_active_override
    if (in.Flag()) {         // ref_pic_list_modification_flag_l0
      for (uint32_t op = in.Ue(); op != 3 && !in.failed(); op = in.Ue()) in.Ue();
    }
    if (pps.weighted_pred) return std::nullopt;
  }
  if (header.nal_ref_idc != 0) {
    if (header.idr) {
      in.Bits(2);  // no_output_of_prior_pics, long_term_reference
    } else {
      header.adaptive_marking = in.Flag();
    }
  }
  if (in.failed()) return std::nullopt;
  return header;
}

void H264SkipPictureWriter::Observe(const uint8_t* data, size_t size) {
  // Annex B: units after 00 00 01 start codes (a four-byte code is a zero and the same).
  size_t at = 0;
  auto next_start = [&](size_t from) {
    for (size_t i = from; i + 2 < size; ++i) {
      if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i;
    }
    return size;
  };
  at = next_start(0);
  while (at < size) {
    size_t begin = at + 3;
    size_t end = next_start(begin);
    size_t stop = end;
    while (stop > begin && data[stop - 1] == 0) --stop;  // trailing zeros of the next code
    if (stop > begin) {
      const uint8_t* nal = data + begin;
      size_t nal_size = stop - begin;
      int type = nal[0] & 0x1f;
      if (type == kNalSps) {
        auto sps = ParseH264Sps(nal + 1, nal_size - 1);
        if (!sps) {
          sps_.clear();
          last_ref_.reset();
        } else if (sps_[sps->id] != *sps) {
          sps_[sps->id] = *sps;
          last_ref_.reset();
        }
      } else if (type == kNalPps) {
        auto pps = ParseH264Pps(nal + 1, nal_size - 1);
        if (!pps) {
          pps_.clear();
          last_ref_.reset();
        } else if (pps_[pps->id] != *pps) {
          pps_[pps->id] = *pps;
          last_ref_.reset();
        }
      } else if (type == kNalSlice || type == kNalIdr) {
        OnSlice(nal, nal_size);
      }
    }
    at = end;
  }
}

void H264SkipPictureWriter::OnSlice(const uint8_t* nal, size_t size) {
  if (((nal[0] >> 5) & 3) == 0) {
    // A non-reference picture leaves the references alone.
    after_non_reference_ = true;
    return;
  }
  // The first byte after the header holds first_mb_in_slice: later slices of a picture repeat
  // what the first said.
  if (size >= 2 && !(nal[1] & 0x80)) return;
  std::optional<H264SliceHeader> header;
  if (size >= 2) {
    // The PPS id, third in the header, says which parameter sets the rest needs.
    BitReader peek(Unescape(nal + 1, std::min<size_t>(size - 1, 16)));
    peek.Ue();
    peek.Ue();
    auto pps = pps_.find(static_cast<int>(peek.Ue()));
    if (!peek.failed() && pps != pps_.end()) {
      auto sps = sps_.find(pps->second.sps_id);
      if (sps != sps_.end()) header = ParseH264SliceHeader(nal, size, sps->second, pps->second);
    }
  }
  std::optional<int> previous;
  if (header && !header->idr && last_ref_) previous = last_ref_->poc_lsb;
  last_ref_ = header;
  previous_poc_lsb_ = previous;
  after_non_reference_ = false;
}

std::vector<uint8_t> H264SkipPictureWriter::Write() const {
  if (!last_ref_ || last_ref_->adaptive_marking) return {};
  auto pps_it = pps_.find(last_ref_->pps_id);
  if (pps_it == pps_.end()) return {};
  const H264Pps& pps = pps_it->second;
  auto sps_it = sps_.find(pps.sps_id);
  if (sps_it == sps_.end()) return {};
  const H264Sps& sps = sps_it->second;
  if (pps.cabac || pps.weighted_pred || !sps.frame_mbs_only) return {};

  BitWriter out;
  out.Ue(0);  // first_mb_in_slice
  out.Ue(5);  // P, as every slice of the picture
  out.Ue(static_cast<uint32_t>(pps.id));
  const uint32_t max_frame_num = 1u << sps.log2_max_frame_num;
  out.Bits((static_cast<uint32_t>(last_ref_->frame_num) + 1) % max_frame_num,
           sps.log2_max_frame_num);
  // A second non-reference picture after the same reference would share its order count with
  // the first (the only value between two of the encoder's): every picture keeps its own count,
  // so one skip picture per reference picture and the next refresh goes to the encoder.
  if (after_non_reference_) return {};
  if (sps.pic_order_cnt_type == 0) {
    // Between the last reference and the encoder's next frame: only when it steps by two.
    const int max_lsb = 1 << sps.log2_max_poc_lsb;
    if (!previous_poc_lsb_ || (last_ref_->poc_lsb - *previous_poc_lsb_ + max_lsb) % max_lsb != 2) {
      return {};
    }
    out.Bits(static_cast<uint32_t>((last_ref_->poc_lsb + 1) % max_lsb), sps.log2_max_poc_lsb);
    if (pps.bottom_field_pic_order) out.Ue(0);  // delta_pic_order_cnt_bottom = 0
  }
  if (pps.redundant_pic_cnt) out.Ue(0);
  out.Bits(0, 1);  // num_ref_idx_active_override_flag: the default list, index 0 is used
  out.Bits(0, 1);  // ref_pic_list_modification_flag_l0
  // nal_ref_idc 0: no reference marking.
  out.Ue(0);                                                      // slice_qp_delta
  if (pps.deblocking_filter_control) out.Ue(1);                   // nothing to filter
  out.Ue(static_cast<uint32_t>(sps.width_mbs * sps.height_mbs));  // mb_skip_run
  std::vector<uint8_t> rbsp = out.Finish();

  std::vector<uint8_t> unit = {0, 0, 0, 1, 0x01};  // nal_ref_idc 0, non-IDR slice
  int zeros = 0;
  for (uint8_t byte : rbsp) {
    if (zeros >= 2 && byte <= 3) {
      unit.push_back(3);
      zeros = 0;
    }
    zeros = byte == 0 ? zeros + 1 : 0;
    unit.push_back(byte);
  }
  return unit;
}

}  // namespace webrtc
