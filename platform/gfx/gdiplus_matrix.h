/*
 * Wraps one cairo_matrix_t in GDI+-style calls, so that drawing code can hand the transform to
 * cairo without converting it. Calls that take an order prepend by default, so the newest step
 * acts on a point first.
 */
#pragma once

#include "platform/gfx/gdiplus_types.h"

#include <cairo.h>

namespace Gdiplus {

// A 2-D affine transform (GDI+ element order m11, m12, m21, m22, dx, dy).
class Matrix {
 public:
  Matrix() { cairo_matrix_init_identity(&m_); }
  Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
    // The elements map one to one, m12 to yx and m21 to xy, so x' = m11 * x + m21 * y + dx.
    cairo_matrix_init(&m_, m11, m12, m21, m22, dx, dy);
  }

  Status Translate(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  Status Scale(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  Status Rotate(REAL degrees, MatrixOrder order = MatrixOrderPrepend);
  Status Multiply(const Matrix& other, MatrixOrder order = MatrixOrderPrepend);
  Status Invert();
  Status Reset() {
    cairo_matrix_init_identity(&m_);
    return Ok;
  }
  bool IsIdentity() const;
  void TransformPoint(PointF* p) const;

  const cairo_matrix_t& cairo() const { return m_; }
  void set_cairo(const cairo_matrix_t& m) { m_ = m; }

 private:
  void Apply(const cairo_matrix_t& op, MatrixOrder order);
  cairo_matrix_t m_;
};

}  // namespace Gdiplus
