#pragma once

namespace panel {

// 1-based dense storage: m[i][j], i = 1..nr, j = 1..nc. The rows share one
// contiguous zero-filled block (row stride nc); m[0] holds that block.
double** MATRIX(int nr, int nc);
int** IMATRIX(int nr, int nc);
void LIBERA_MATRIX(double** m, int nr);
void LIBERA_IMATRIX(int** m, int nr);

// Matrix record: a handle, copies share the storage.
template <class T>
struct MatrizDe {
  int nr = 0;
  int nc = 0;
  T** m = nullptr;
};
using MATRIZ = MatrizDe<double>;
using IMATRIZ = MatrizDe<int>;

MATRIZ MCREA(int nr, int nc);
IMATRIZ MICREA(int nr, int nc);
void MLIBERA(MATRIZ a);
void MILIBERA(IMATRIZ a);

// Owner of a matrix made by MCREA or MICREA: it is the record itself, so it
// passes wherever a matrix is read or written, and it frees the storage when
// it goes out of scope. Moves hand the storage on; copies of the record made
// from it are handles that must not outlive it.
template <class T>
class MatrizPropia : public MatrizDe<T> {
 public:
  MatrizPropia() = default;
  MatrizPropia(int nr, int nc);
  ~MatrizPropia() { Libera(); }
  MatrizPropia(const MatrizPropia&) = delete;
  MatrizPropia& operator=(const MatrizPropia&) = delete;
  MatrizPropia(MatrizPropia&& o) noexcept : MatrizDe<T>(o) { o.Suelta(); }
  MatrizPropia& operator=(MatrizPropia&& o) noexcept
  {
    if (this != &o) {
      Libera();
      MatrizDe<T>::operator=(o);
      o.Suelta();
    }
    return *this;
  }
  // Hands the storage on to a record whose user frees it; the owner is left
  // empty.
  MatrizDe<T> Suelta()
  {
    const MatrizDe<T> registro = *this;
    static_cast<MatrizDe<T>&>(*this) = MatrizDe<T>{};
    return registro;
  }

 private:
  void Libera();
};
using MPROPIA = MatrizPropia<double>;
using IMPROPIA = MatrizPropia<int>;

template <>
inline MatrizPropia<double>::MatrizPropia(int nr, int nc) : MatrizDe<double>(MCREA(nr, nc))
{}
template <>
inline MatrizPropia<int>::MatrizPropia(int nr, int nc) : MatrizDe<int>(MICREA(nr, nc))
{}
template <>
inline void MatrizPropia<double>::Libera()
{
  MLIBERA(*this);
}
template <>
inline void MatrizPropia<int>::Libera()
{
  MILIBERA(*this);
}

// Owner of a record of matrix handles (the problem, the system, a panel): its
// release function frees them when the owner goes out of scope, so a record
// being filled when the run stops is freed too. Suelta hands the record on to
// a user that frees it; releasing an empty record does nothing.
template <class R, void (*Libera)(const R&)>
class RegistroPropio {
 public:
  RegistroPropio() = default;
  explicit RegistroPropio(const R& registro) : registro_(registro) {}
  ~RegistroPropio() { Libera(registro_); }
  RegistroPropio(const RegistroPropio&) = delete;
  RegistroPropio& operator=(const RegistroPropio&) = delete;

  R& operator*() { return registro_; }
  R* operator->() { return &registro_; }
  R Suelta()
  {
    const R registro = registro_;
    registro_ = R{};
    return registro;
  }

 private:
  R registro_{};
};

void MIGUAL(MATRIZ a, MATRIZ b);
void MSUBMATRIX(MATRIZ a, MATRIZ b, int r, int c0);
void MINCRUSTAR(MATRIZ a, MATRIZ b, int r, int c0);
void MSUM(MATRIZ a, MATRIZ b, MATRIZ c);
void MRESTA(MATRIZ a, MATRIZ b, MATRIZ c);
void MPRODEXT(MATRIZ a, MATRIZ b, double s);
void MPRODESC(MATRIZ a, MATRIZ b, double* s);
void MPROVECT(MATRIZ a, MATRIZ b, MATRIZ c);
void MNORMA(MATRIZ a, double* s);
void MNORMALIZA(MATRIZ a);
void MTRASP(MATRIZ a, MATRIZ b);
void MPRODMAT(MATRIZ a, MATRIZ b, MATRIZ c);
void MMEAN(MATRIZ a, MATRIZ b);
void INV3(double** a, double** b);
void MINV3(MATRIZ a, MATRIZ b);

// Prints a on standard output (by columns when nr < nc); waits for a key
// after every 24 lines and at the end when standard input is a terminal.
void MMUESTRA(MATRIZ a);

}  // namespace panel
