/*
 * Builds and combines affine transforms with cairo's matrix functions. Translate, Scale, Rotate
 * and Multiply pass their matrix to Apply, where the order argument picks the side it is
 * multiplied on.
 */
#include "platform/gfx/gdiplus_matrix.h"

#include <cmath>

namespace Gdiplus {

// GDI+ row-vector convention: Prepend applies `op` before the current transform.
void Matrix::Apply(const cairo_matrix_t& op, MatrixOrder order) {
  // cairo applies the first operand to a point first. With a current scale of 2, prepending a
  // translation by 10 takes x = 1 to (1 + 10) * 2 = 22; appending it gives 1 * 2 + 10 = 12.
  cairo_matrix_t result;
  if (order == MatrixOrderPrepend)
    cairo_matrix_multiply(&result, &op, &m_);
  else
    cairo_matrix_multiply(&result, &m_, &op);
  m_ = result;
}

Status Matrix::Translate(REAL dx, REAL dy, MatrixOrder order) {
  cairo_matrix_t op;
  cairo_matrix_init_translate(&op, dx, dy);
  Apply(op, order);
  return Ok;
}

Status Matrix::Scale(REAL sx, REAL sy, MatrixOrder order) {
  cairo_matrix_t op;
  cairo_matrix_init_scale(&op, sx, sy);
  Apply(op, order);
  return Ok;
}

Status Matrix::Rotate(REAL degrees, MatrixOrder order) {
  cairo_matrix_t op;
  cairo_matrix_init_rotate(&op, degrees * M_PI / 180.0);
  Apply(op, order);
  return Ok;
}

Status Matrix::Multiply(const Matrix& other, MatrixOrder order) {
  Apply(other.m_, order);
  return Ok;
}

Status Matrix::Invert() {
  // Inverting a copy leaves m_ as it was when there is no inverse, as after Scale(0, 1).
  cairo_matrix_t copy = m_;
  if (cairo_matrix_invert(&copy) != CAIRO_STATUS_SUCCESS) return InvalidParameter;
  m_ = copy;
  return Ok;
}

bool Matrix::IsIdentity() const {
  return m_.xx == 1 && m_.yx == 0 && m_.xy == 0 && m_.yy == 1 && m_.x0 == 0 && m_.y0 == 0;
}

void Matrix::TransformPoint(PointF* p) const {
  double x = p->X, y = p->Y;
  cairo_matrix_transform_point(&m_, &x, &y);
  p->X = static_cast<REAL>(x);
  p->Y = static_cast<REAL>(y);
}

}  // namespace Gdiplus
