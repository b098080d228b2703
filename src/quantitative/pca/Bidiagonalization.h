#pragma once

// Which column loop the reduction runs: the fastest this processor has (AVX2 and FMA where
// present), or the plain one every processor runs.
enum class BidiagonalKernel { Fastest, Portable };

// The reduction of the m x n matrix a (column-major, columns lda apart, m at least n) to upper
// bidiagonal form, A = Q·B·Pᵀ, left exactly as LAPACK's dgebrd leaves it: B's diagonal in d (n)
// and superdiagonal in e (n - 1), Q = H(1)·…·H(n) with H(i) = I − tauq(i)·v·vᵀ, v(i) = 1 and
// v(i+1:m) below a's diagonal in column i, P = G(1)·…·G(n-1) with G(i) = I − taup(i)·u·uᵀ,
// u(i+1) = 1 and u(i+2:n) right of a's superdiagonal in row i, taup(n) = 0; the signs are
// LAPACK's (each reflector's β = −sign(α)·‖x‖). The same reduction as dgebrd's, in blocks, but
// each step reads the trailing matrix once where dgebrd reads it twice. False, touching nothing,
// for sizes it does not take (m < n, n < 0, lda < m).
bool bidiagonalize(int m, int n, double *a, int lda, double *d, double *e, double *tauq, double *taup,
                   BidiagonalKernel kernel = BidiagonalKernel::Fastest);
