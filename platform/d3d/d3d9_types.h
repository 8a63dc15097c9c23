/*
 * Gives the plain Direct3D 9 vocabulary that device code and its callers share: result codes,
 * formats, state keys with their values, and a few parameter structs. Nothing here runs except the
 * colour packer. State keys and flag bits are DWORD constants, while closed choices such as
 * formats and pools are enums fixed at 32 bits.
 */
#pragma once

#include "platform/gfx/hresult.h"
#include "platform/win/win_types.h"

#include <cstdint>

// Direct3D 9-shaped values: the subset our software device understands (values are D3D's own).

using D3DCOLOR = uint32_t;
// The casts come before the shifts because a uint8_t promotes to signed int, where 0xFF shifted by
// 24 would not fit. Alpha lands in the top byte: (0xFF, 0x12, 0x34, 0x56) gives 0xFF123456.
constexpr D3DCOLOR D3DCOLOR_ARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (static_cast<D3DCOLOR>(a) << 24) | (static_cast<D3DCOLOR>(r) << 16) |
         (static_cast<D3DCOLOR>(g) << 8) | b;
}

constexpr UINT D3D_SDK_VERSION = 32;
constexpr UINT D3DADAPTER_DEFAULT = 0;

constexpr HRESULT D3D_OK = 0;
// Error codes have the top bit set, which makes them negative as an HRESULT, so FAILED catches
// them; D3D_OK is zero and passes.
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_WASSTILLDRAWING = static_cast<HRESULT>(0x8876021Cu);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);

enum D3DFORMAT : uint32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
};

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

// The 2 and 4 enumerators equal their sample counts, but 1 means nonmaskable, not one sample.
enum D3DMULTISAMPLE_TYPE : uint32_t {
  D3DMULTISAMPLE_NONE = 0,
  D3DMULTISAMPLE_NONMASKABLE = 1,
  D3DMULTISAMPLE_2_SAMPLES = 2,
  D3DMULTISAMPLE_4_SAMPLES = 4,
};

enum D3DSWAPEFFECT : uint32_t {
  D3DSWAPEFFECT_DISCARD = 1,
  D3DSWAPEFFECT_FLIP = 2,
  D3DSWAPEFFECT_COPY = 3
};

enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2 };

enum D3DBACKBUFFER_TYPE : uint32_t { D3DBACKBUFFER_TYPE_MONO = 0 };

enum D3DTEXTUREFILTERTYPE : uint32_t {
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
};

enum D3DPRIMITIVETYPE : uint32_t {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x00000020;
constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x00000001;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
constexpr DWORD D3DCLEAR_TARGET = 0x00000001;
constexpr DWORD D3DLOCK_READONLY = 0x00000010;
constexpr DWORD D3DLOCK_DISCARD = 0x00002000;

// Vertex format bits are combined with OR: a pretransformed, coloured, textured vertex is 0x004 |
// 0x040 | 0x100 = 0x144.
constexpr DWORD D3DFVF_XYZ = 0x002;
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_TEX1 = 0x100;

// Render states.
constexpr DWORD D3DRS_ZENABLE = 7;
// State numbers are sparse: a table indexed directly by the keys in this group needs 210 slots, as
// the highest is 209.
constexpr DWORD D3DRS_SHADEMODE = 9;
constexpr DWORD D3DRS_ZWRITEENABLE = 14;
constexpr DWORD D3DRS_ALPHATESTENABLE = 15;
constexpr DWORD D3DRS_SRCBLEND = 19;
constexpr DWORD D3DRS_DESTBLEND = 20;
constexpr DWORD D3DRS_CULLMODE = 22;
constexpr DWORD D3DRS_ALPHABLENDENABLE = 27;
constexpr DWORD D3DRS_FOGENABLE = 28;
constexpr DWORD D3DRS_LIGHTING = 137;
constexpr DWORD D3DRS_COLORVERTEX = 141;
constexpr DWORD D3DRS_MULTISAMPLEANTIALIAS = 161;
constexpr DWORD D3DRS_COLORWRITEENABLE = 168;
constexpr DWORD D3DRS_BLENDOP = 171;
constexpr DWORD D3DRS_SEPARATEALPHABLENDENABLE = 206;
// The separate alpha factors and operation count only while D3DRS_SEPARATEALPHABLENDENABLE is on;
// otherwise alpha blends like colour.
constexpr DWORD D3DRS_SRCBLENDALPHA = 207;
constexpr DWORD D3DRS_DESTBLENDALPHA = 208;
constexpr DWORD D3DRS_BLENDOPALPHA = 209;

constexpr DWORD D3DBLEND_ZERO = 1;
constexpr DWORD D3DBLEND_ONE = 2;
// With SRCALPHA, INVSRCALPHA and ADD, a source of 200 at alpha 0.25 over 100 gives 0.25 * 200 +
// 0.75 * 100 = 125.
constexpr DWORD D3DBLEND_SRCALPHA = 5;
constexpr DWORD D3DBLEND_INVSRCALPHA = 6;
constexpr DWORD D3DBLENDOP_ADD = 1;
// Off is 1 here, not 0, so a zero-filled state table does not mean culling disabled.
constexpr DWORD D3DCULL_NONE = 1;
constexpr DWORD D3DSHADE_GOURAUD = 2;

// Texture stage states and arguments.
constexpr DWORD D3DTSS_COLOROP = 1;
constexpr DWORD D3DTSS_COLORARG1 = 2;
constexpr DWORD D3DTSS_COLORARG2 = 3;
constexpr DWORD D3DTSS_ALPHAOP = 4;
constexpr DWORD D3DTSS_ALPHAARG1 = 5;
constexpr DWORD D3DTSS_ALPHAARG2 = 6;
constexpr DWORD D3DTOP_SELECTARG1 = 2;
constexpr DWORD D3DTOP_SELECTARG2 = 3;
constexpr DWORD D3DTOP_MODULATE = 4;
constexpr DWORD D3DTA_DIFFUSE = 0;
constexpr DWORD D3DTA_TEXTURE = 2;

// Sampler states.
constexpr DWORD D3DSAMP_MAGFILTER = 5;
constexpr DWORD D3DSAMP_MINFILTER = 6;

struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth = 0;
  UINT BackBufferHeight = 0;
  D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
  UINT BackBufferCount = 0;
  D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
  DWORD MultiSampleQuality = 0;
  D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT_DISCARD;
  HWND hDeviceWindow = nullptr;
  BOOL Windowed = FALSE;
  BOOL EnableAutoDepthStencil = FALSE;
  D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
  DWORD Flags = 0;
  UINT FullScreen_RefreshRateInHz = 0;
  UINT PresentationInterval = 0;
};

struct D3DVIEWPORT9 {
  DWORD X = 0;
  DWORD Y = 0;
  DWORD Width = 0;
  DWORD Height = 0;
  float MinZ = 0;
  float MaxZ = 1;
};

// Pitch is the distance in bytes between row starts and may exceed the row's pixels, so row y
// begins at pBits + y * Pitch.
struct D3DLOCKED_RECT {
  int Pitch = 0;
  void* pBits = nullptr;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format = D3DFMT_UNKNOWN;
  DWORD Type = 0;
  DWORD Usage = 0;
  D3DPOOL Pool = D3DPOOL_DEFAULT;
  D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
  DWORD MultiSampleQuality = 0;
  UINT Width = 0;
  UINT Height = 0;
};

struct D3DRECT {
  LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
