// Thread-safety annotations: which mutex guards which data, and which
// functions take, release or need it. Clang checks them at compile time
// (-Wthread-safety, an error in this build); other compilers ignore them.
// The names are those of clang's documentation:
//   GUARDED_BY(m)         the member is read and written only with m held
//   PT_GUARDED_BY(m)      the same for what the pointer member points to
//   REQUIRES(m)           the caller holds m
//   EXCLUDES(m)           the caller does not hold m (the function takes it)
//   ACQUIRE/RELEASE       the function takes or releases the capability
//   REQUIRES_SHARED(m), ACQUIRE_SHARED/RELEASE_SHARED  the same, held shared
//   TRY_ACQUIRE(r, m)     takes it when the function returns r
//   CAPABILITY(name)      the class is a lock
//   SCOPED_CAPABILITY     the class holds a lock for its lifetime
//   ASSERT_CAPABILITY(m)  the function checks that m is held; the analysis
//                         takes it as held after the call
//   NO_THREAD_SAFETY_ANALYSIS  the function is not checked; say why beside it
#pragma once

#if defined(__clang__)
#define TEVRAK_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TEVRAK_THREAD_ANNOTATION(x)
#endif

#define GUARDED_BY(x) TEVRAK_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) TEVRAK_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) TEVRAK_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) TEVRAK_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) TEVRAK_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TEVRAK_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) TEVRAK_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define ACQUIRE_SHARED(...) TEVRAK_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) TEVRAK_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) TEVRAK_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define CAPABILITY(x) TEVRAK_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY TEVRAK_THREAD_ANNOTATION(scoped_lockable)
#define ASSERT_CAPABILITY(x) TEVRAK_THREAD_ANNOTATION(assert_capability(x))
#define NO_THREAD_SAFETY_ANALYSIS TEVRAK_THREAD_ANNOTATION(no_thread_safety_analysis)
